// The last check before a payload lands on an item: the items it holds must
// not already hold the target (directly or through their links), or linking
// them would make a cycle.
#pragma once

#include "explorer/interaction/drag_drop_container.h"

#include "common/ref_ptr.h"

#include "winapi/types.h"

// E_ITEM_INVALID_TARGET without a target record; the payload's paste check
// on the target; for a target item, the item server's cycle check of the
// target (left) against the payload's objects (right), its failure returned.
// E_POINTER when the target's vault is unknown to its document; S_OK for
// other targets and for a payload of paths.
HRESULT CheckDropCyclicReferences(const RefPtr<CDragDropContainer>& container);
