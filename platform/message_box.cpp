// MessageBoxA: the modal box, handed to the host.
#include <string>

#include "platform/detail/log_text.h"
#include "platform/detail/observer.h"
#include "platform/detail/state.h"
#include "platform/win32.h"

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    std::string ownerName = "null";
    if (owner != nullptr) ownerName = platform::detail::findWindow(owner) != nullptr ? "window" : "invalid";
    platform::detail::logCall([&] {
        return "MessageBoxA owner=" + ownerName + " type=" + platform::detail::hex(type) +
               " caption=" + platform::detail::quoted(caption) + " text=" + platform::detail::quoted(text);
    });
    // Windows titles a box without a caption "Error".
    platform::detail::requireHost().messageBox(text != nullptr ? text : "", caption != nullptr ? caption : "Error");
    return IDOK;
}
