#include "app/out_of_memory.h"

#include <new>
#include <stdexcept>

#include "frame/message_box.h"

bool RunUnlessOutOfMemory(std::function<void()> const& work, std::function<void()> const& recover, QString const& doing,
                          QString const& outcome) {
    try {
        work();
        return true;
    } catch (std::bad_alloc const&) {
    } catch (std::length_error const&) {
        // A container asked for more than it can address: the same exhaustion.
    }
    if (recover) recover();
    AfxMessageBox(QStringLiteral("There is not enough memory to %1. %2").arg(doing, outcome));
    return false;
}
