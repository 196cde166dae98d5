// Opening and closing the window and the DirectDraw display, and the 8-bit palettes.
#include "framework/blitpane.h"

namespace {

// Record sizes the display driver expects in their size fields.
constexpr UINT WINDOW_CLASS_SIZE = 48;
constexpr DWORD SURFACE_DESC_SIZE = 108;
// wsprintfA writes at most 1024 characters and the terminating zero.
constexpr int MESSAGE_BUFFER_SIZE = 1025;

constexpr char ERROR_CAPTION[] = "ERROR";

void showError(HWND owner, const char* text) { MessageBoxA(owner, text, ERROR_CAPTION, MB_OK); }

}  // namespace

bool Blitpane::create(const char* name, bool fullScreen, std::int32_t width, std::int32_t height,
                      std::int32_t bitsPerPixel) {
    if (window != nullptr) {
        return false;
    }
    isFullScreen = fullScreen;
    this->width = width;
    this->height = height;
    this->bitsPerPixel = bitsPerPixel;

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = WINDOW_CLASS_SIZE;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;  // no CS_DBLCLKS: a quick second press is a press
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, IDI_APPLICATION);
    windowClass.hCursor = nullptr;
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = name;
    windowClass.lpszClassName = name;
    windowClass.hIconSm = nullptr;
    RegisterClassExA(&windowClass);

    // Both modes size the window from the screen as it is now, before any mode change.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    if (fullScreen) {
        window = CreateWindowExA(WS_EX_TOPMOST, name, name, WS_POPUP, 0, 0, screenWidth, screenHeight, nullptr, nullptr,
                                 instance, nullptr);
    } else {
        window = CreateWindowExA(0, name, name, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, screenWidth,
                                 screenHeight, nullptr, nullptr, instance, nullptr);
    }
    if (window == nullptr) {
        char text[MESSAGE_BUFFER_SIZE];
        wsprintfA(text, "Blitpane: Unable to create window\n");
        showError(nullptr, text);
        return false;
    }

    ShowWindow(window, showCommand);
    UpdateWindow(window);

    HRESULT result = DirectDrawCreate(nullptr, &directDraw, nullptr);
    if (result == DD_OK) {
        result =
            directDraw->SetCooperativeLevel(window, fullScreen ? (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) : DDSCL_NORMAL);
    }
    if (result == DD_OK && fullScreen) {
        result = directDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                            static_cast<DWORD>(bitsPerPixel));
    }
    if (result == DD_OK) {
        DDSURFACEDESC flipping{};
        flipping.dwSize = SURFACE_DESC_SIZE;
        flipping.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        flipping.dwBackBufferCount = 1;
        flipping.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        if (directDraw->CreateSurface(&flipping, &primary, nullptr) == DD_OK) {
            DDSCAPS backBufferCaps{DDSCAPS_BACKBUFFER};
            result = primary->GetAttachedSurface(&backBufferCaps, &backBuffer);
        } else {
            // Only the plain primary's own failure is reported.
            DDSURFACEDESC plain{};
            plain.dwSize = SURFACE_DESC_SIZE;
            plain.dwFlags = DDSD_CAPS;
            plain.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
            result = directDraw->CreateSurface(&plain, &primary, nullptr);
        }
    }

    SetCursor(LoadCursorA(nullptr, IDC_CROSS));

    if (result == DD_OK) {
        return true;
    }

    char text[MESSAGE_BUFFER_SIZE];
    wsprintfA(text, "Blitpane: Direct Draw Init Failed (%08lx)\n", result);
    showError(window, text);
    release();
    // WM_DESTROY arrives inside this call: it releases again (finding nothing) and asks to quit.
    // `window` keeps the old handle, so a later create refuses at once.
    DestroyWindow(window);
    return false;
}

void Blitpane::release() {
    if (directDraw == nullptr) {
        return;
    }
    if (primary != nullptr) {
        // The back buffer belongs to the primary's flipping chain and goes with it.
        primary->Release();
        primary = nullptr;
        backBuffer = nullptr;
    }
    if (palette != nullptr) {
        palette->Release();
        palette = nullptr;
    }
    directDraw->Release();
    directDraw = nullptr;
}

HRESULT Blitpane::setGreyPalette() {
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        const BYTE level = static_cast<BYTE>(i);
        entries[i] = {level, level, level, 0};
    }
    return attachPalette(entries);
}

HRESULT Blitpane::setPalette(const std::uint32_t* colors) {
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
        // 0x00BBGGRR; the top byte is ignored.
        entries[i] = {static_cast<BYTE>(colors[i] & 0xFF), static_cast<BYTE>((colors[i] >> 8) & 0xFF),
                      static_cast<BYTE>((colors[i] >> 16) & 0xFF), 0};
    }
    return attachPalette(entries);
}

HRESULT Blitpane::attachPalette(PALETTEENTRY* entries) {
    // Before a display exists there is nothing to make a palette with or attach it to.
    if (directDraw == nullptr || primary == nullptr) {
        return DDERR_INVALIDOBJECT;
    }
    IDirectDrawPalette* made = nullptr;
    const HRESULT created = directDraw->CreatePalette(DDPCAPS_8BIT, entries, &made, nullptr);
    if (created != DD_OK) {
        return created;
    }
    // The new palette replaces the one held before, which is given back.
    if (palette != nullptr) {
        palette->Release();
    }
    palette = made;
    return primary->SetPalette(palette);
}
