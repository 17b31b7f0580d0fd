#pragma once
// Keyboard and mouse input as the X server itself makes it (its XTEST
// extension), for the *_x11_test programs: the events go wherever the server
// sends a person's keys and clicks (the window with the input focus, or the
// one under the pointer), not to a window the test picks.
#include <QApplication>
#include <QPoint>
#include <QtGui/qguiapplication_platform.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace orvane::test::x11 {

// X key symbols of the keys the tests press.
inline constexpr std::uint32_t KeyReturn = 0xff0d;
inline constexpr std::uint32_t KeyEscape = 0xff1b;
inline constexpr std::uint32_t KeyKeypadEnter = 0xff8d;
inline constexpr std::uint32_t KeySpace = 0x0020;

inline xcb_connection_t* Connection()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

inline xcb_window_t Root()
{
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

// Whether the server offers XTEST.
inline bool HasTestExtension()
{
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    static xcb_extension_t extension = {"XTEST", 0};
    const xcb_query_extension_reply_t* reply = xcb_get_extension_data(c, &extension);
    return reply && reply->present;
}

// One XTEST FakeInput request: `type` is the core event type (2 KeyPress,
// 3 KeyRelease, 4 ButtonPress, 5 ButtonRelease, 6 MotionNotify).
inline void FakeInput(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0)
{
    struct Request {
        std::uint8_t majorOpcode;
        std::uint8_t minorOpcode;
        std::uint16_t length;
        std::uint8_t type;
        std::uint8_t detail;
        std::uint8_t pad0[2];
        std::uint32_t time;
        xcb_window_t root;
        std::uint8_t pad1[8];
        std::int16_t rootX;
        std::int16_t rootY;
        std::uint8_t pad2[7];
        std::uint8_t deviceid;
    };
    static_assert(sizeof(Request) == 36);
    static xcb_extension_t extension = {"XTEST", 0};
    static const xcb_protocol_request_t protocol = {2, &extension, 2 /* FakeInput */, 1};
    Request request {};
    request.type = type;
    request.detail = detail;
    request.root = type == 6 ? Root() : XCB_NONE;
    request.rootX = x;
    request.rootY = y;
    iovec parts[4];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof(request);
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_send_request(Connection(), 0, parts + 2, &protocol);
}

// The key code that gives `keysym` (unshifted); none when no key does.
inline std::optional<std::uint8_t> KeyCode(std::uint32_t keysym)
{
    xcb_connection_t* c = Connection();
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)), nullptr);
    std::optional<std::uint8_t> code;
    if (reply) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int k = 0; k < count && !code; ++k)
            if (syms[k * reply->keysyms_per_keycode] == keysym)
                code = std::uint8_t(setup->min_keycode + k);
    }
    free(reply);
    return code;
}

// Waits until the server has handled every request sent so far (the input
// it made is then on its way to the clients).
inline void Sync()
{
    free(xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr));
}

// Presses and lets go of the key of `keysym`; false when the keyboard has
// no such key.
inline bool Type(std::uint32_t keysym)
{
    const std::optional<std::uint8_t> code = KeyCode(keysym);
    if (!code)
        return false;
    FakeInput(2, *code);
    FakeInput(3, *code);
    Sync();
    return true;
}

inline void MovePointer(QPoint global)
{
    FakeInput(6, 0, std::int16_t(global.x()), std::int16_t(global.y()));
    Sync();
}

// A click of the left button at `global` (screen coordinates).
inline void Click(QPoint global)
{
    MovePointer(global);
    FakeInput(4, 1);
    FakeInput(5, 1);
    Sync();
}

// The window with the input focus; XCB_INPUT_FOCUS_POINTER_ROOT (1) when
// keys go to the window under the pointer.
inline xcb_window_t InputFocus()
{
    xcb_get_input_focus_reply_t* reply
        = xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    free(reply);
    return focus;
}

// Keys go to the window under the pointer, whatever window had the focus.
inline void FocusFollowsPointer()
{
    xcb_set_input_focus(Connection(), XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
    Sync();
}

} // namespace orvane::test::x11
