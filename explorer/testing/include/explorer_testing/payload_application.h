// The stand-in application that also keeps the one payload every frame
// pastes and drops from, as the program's application object does.
#pragma once

#include "explorer_testing/fake_application.h"

#include "explorer/interaction/application_payload.h"

#include <utility>

namespace explorer_testing {

class PayloadApplication : public FakeApplication, public ApplicationPayload {
public:
    void mvSetDragDropContainer(RefPtr<CDragDropContainer> payload) override { payload_ = std::move(payload); }
    RefPtr<CDragDropContainer> mpoGetDragDropContainer() const override { return payload_; }

private:
    RefPtr<CDragDropContainer> payload_;
};

}  // namespace explorer_testing
