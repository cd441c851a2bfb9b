#include "accelerator_shortcuts.h"

#include "virtual_keys.h"

#include "ui/accelerator_resource.h"
#include "ui/message_queue.h"
#include "ui/window_messages.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <map>

namespace ui {
namespace {

std::map<ResourceId, AcceleratorResource>& Tables() {
    static std::map<ResourceId, AcceleratorResource> tables;
    return tables;
}

QKeyCombination KeyOf(const ACCEL& accel) {
    const int key = detail::QtKeyOfVirtualKey(accel.key);
    if (!(accel.fVirt & FVIRTKEY) || key == 0) return QKeyCombination();
    Qt::KeyboardModifiers modifiers;
    if (accel.fVirt & FSHIFT) modifiers |= Qt::ShiftModifier;
    if (accel.fVirt & FCONTROL) modifiers |= Qt::ControlModifier;
    if (accel.fVirt & FALT) modifiers |= Qt::AltModifier;
    return QKeyCombination(modifiers, static_cast<Qt::Key>(key));
}

}  // namespace

void RegisterAcceleratorResource(AcceleratorResource resource) {
    ResourceId id = resource.id;
    Tables().insert_or_assign(std::move(id), std::move(resource));
}

bool UnregisterAcceleratorResource(const ResourceId& id) { return Tables().erase(id) != 0; }

namespace detail {

void BindAccelerators(QWidget* window, const ResourceId& id, HWND target) {
    auto found = Tables().find(id);
    if (!window || found == Tables().end()) return;
    for (const ACCEL& accel : found->second.keys) {
        const QKeyCombination key = KeyOf(accel);
        if (key == QKeyCombination()) continue;
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WindowShortcut);
        const WORD command = accel.cmd;
        // Posted, as a menu's command is: the key's handler may close the frame.
        QObject::connect(shortcut, &QShortcut::activated, window,
                         [target, command] { PostMessageW(target, WM_COMMAND, MAKEWPARAM(command, 1), 0); });
    }
}

}  // namespace detail
}  // namespace ui
