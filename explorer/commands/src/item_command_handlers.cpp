#include "explorer/commands/item_command_handlers.h"

#include <array>
#include <utility>

namespace {

// GUI thread only.
std::array<ItemCommandHandler, kCommandHandlerCount>& Handlers() {
    static std::array<ItemCommandHandler, kCommandHandlerCount> handlers;
    return handlers;
}

}  // namespace

ItemCommandHandler gvSetItemCommandHandler(CommandHandler family, ItemCommandHandler handler) {
    ItemCommandHandler& slot = Handlers()[static_cast<std::size_t>(family)];
    return std::exchange(slot, std::move(handler));
}

const ItemCommandHandler& goGetItemCommandHandler(CommandHandler family) {
    return Handlers()[static_cast<std::size_t>(family)];
}
