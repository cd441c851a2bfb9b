// The handlers of the item-command families (command_table.h: the families
// from kFirstHandlerFamily on), installed by the code that implements each
// family - at the program's start, or by a test. The dispatcher runs a
// family's handler; a family nobody installed fails with E_NOTIMPL, which
// its caller shows like any failure: a command is never reported done when
// nothing ran. GUI thread only, like the dispatcher.
#pragma once

#include "explorer/commands/command_table.h"

#include "winapi/types.h"

#include <functional>

class CCommandManager;

// Runs one command on the dispatcher's view, document, context and frame.
// `refreshMark` starts false; a handler whose row says kFromHandler sets it
// when items may have changed (also before a failure). The id of the
// command (a family serves several ids: Delete and destroy, Paste and the
// drop) is the context's.
using ItemCommandHandler = std::function<HRESULT(CCommandManager& command, bool& refreshMark)>;

// Installs the handler of `family` (an empty one uninstalls it); returns the
// one it replaces.
ItemCommandHandler gvSetItemCommandHandler(CommandHandler family, ItemCommandHandler handler);
// The installed handler of `family`; empty when there is none.
const ItemCommandHandler& goGetItemCommandHandler(CommandHandler family);

// Installs a handler for its scope and puts the one it replaced back.
class ScopedItemCommandHandler {
public:
    ScopedItemCommandHandler(CommandHandler family, ItemCommandHandler handler)
        : family_(family), previous_(gvSetItemCommandHandler(family, std::move(handler))) {}
    ~ScopedItemCommandHandler() { gvSetItemCommandHandler(family_, std::move(previous_)); }
    ScopedItemCommandHandler(const ScopedItemCommandHandler&) = delete;
    ScopedItemCommandHandler& operator=(const ScopedItemCommandHandler&) = delete;

private:
    CommandHandler family_;
    ItemCommandHandler previous_;
};
