#pragma once
// The device link: carries the frames the display senders build to the
// display equipment over a serial port (COM1..COM4) or as UDP datagrams, and
// turns every failure into an integer result code. It only ever writes.
//
// One link belongs to each display context; it is touched only on the GUI
// thread.
#include "platform/serial_port.h"
#include "platform/udp_display_client.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

namespace orvane {

// Result codes the link returns (the texts of every code: DeviceErrorText).
enum DeviceResult : std::int32_t {
    DeviceSuccess = 0,
    DeviceSendError = 2,
    DevicePortNotDefined = 7,
    DeviceBaseAddrNotDefined = 8,
    DevicePortOpenError = 9,
};

// The text of a result code; "Unknown error code" for any other value.
QString DeviceErrorText(std::int32_t code);

// The operator message for a failed send: `text`, CR CR, DeviceErrorText(code),
// captioned DeviceErrorCaption. The window shows it in a modal message box; the
// core hands it to the link's reporter (none: dropped).
inline constexpr const char* DeviceErrorCaption = "Device Communication Error";
QString OutputErrorMessage(const QString& text, std::int32_t code);
using OutputErrorReporter = std::function<void(const QString& caption, const QString& message)>;

// The user's state folder for the debug file: $XDG_STATE_HOME/Orvane, or
// ~/.local/state/Orvane without that variable.
QString DebugStateFolder();
// `programFolder` when it is writable, DebugStateFolder() otherwise.
QString ChooseDebugFileFolder(const QString& programFolder);

// How often a serial device that failed is opened again.
inline constexpr int DefaultReopenIntervalMs = 2000;

class DeviceLink {
public:
    DeviceLink();
    // Drops what has not gone out and closes the port.
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    QString ComPortName; // "COM1".."COM4", "UDP" or empty (start-up)
    std::uint16_t PortBaseAddr = 0; // only tested for zero
    int PortHandle = -1; // open serial port, or -1
    QByteArray TransmitBuffer; // the last frame handed to the serial port

    // Where COM1..COM4 lead and the write bound of a frame; the window loads
    // the device paths from the settings, tests point them at a
    // pseudo-terminal. A device path takes effect with the next open of the
    // port, the write bound with the next frame.
    SerialSettings& Serial() { return serial_; }
    const SerialSettings& Serial() const { return serial_; }

    // Sends one frame: over the serial port or as one datagram. Returns a
    // result code.
    //
    // Over the serial port the frame is handed to the port's SerialLine, so
    // the call never waits for the line; `kind` says whether it is a packet
    // (sent in order) or a whole image (only the newest waits). 0 means the
    // frame went to the driver or waits behind the frame on the line; 2 means
    // the device failed it, that the line is stalled (the frame is dropped),
    // or that a frame handed over earlier failed since the previous send
    // (reported once, by this send).
    //
    // A line that stalls (the board stopped reading: its driver took no byte
    // for the write bound) is a failure from that moment, told by the link
    // itself through the reporter, once, and going on until the board takes
    // bytes again; then the link is back.
    std::int32_t SendToDisplay(const QByteArray& frame, SerialFrame kind = SerialFrame::Packet);
    // A frame is still on the serial line or waiting for it.
    bool SerialLineBusy() const;
    // Opens the serial port named by ComPortName (run by SendToDisplay while
    // no port is open). Returns 0, 7, 8 or 9.
    std::int32_t OpenPort();
    // Closes the serial port if open; the next serial send opens it again.
    void ClosePort();

    // ---- A link that fails and comes back -------------------------------------
    //
    // A serial device that fails a write (an adapter pulled or reset, a cable
    // bumped) is closed and opened again every ReopenIntervalMs from the
    // event loop, so the same device back under the same name is used again;
    // sends meanwhile are dropped with code 2 and never wait. A port that
    // cannot be opened is tried again the same way. A UDP socket that fails is
    // made anew by the next send.

    // Runs, from the event loop (never inside a send), when the link may work
    // again after a failure: a send went through, a stalled line took bytes
    // again, or the failed device was opened again. What the boards missed
    // meanwhile is for it to send. The link is back only once a write went
    // through (Failing() false after the handler's sends): a device that
    // opens but takes no byte stays failing, and is opened again later.
    void SetLinkBackHandler(std::function<void()> handler) { linkBack_ = std::move(handler); }
    void SetReopenIntervalMs(int ms) { reopenTimer_.setInterval(ms > 0 ? ms : DefaultReopenIntervalMs); }
    // A send failed and none has gone through since, or the serial line is
    // stalled.
    bool Failing() const { return failing_; }
    // Where the frames go, for the operator: "COM1 (/dev/ttyUSB0)",
    // "UDP 10.1.1.255:12345"; empty while no port is chosen.
    QString PortDescription() const;

    // The reporter of failed sends (ShowOutputError); none: dropped.
    void SetOutputErrorReporter(OutputErrorReporter reporter) { reporter_ = std::move(reporter); }
    // Names the port after the code's text, so the operator knows which
    // connection failed. Nothing while the serial line is stalled: the link
    // told that failure when it began.
    void ShowOutputError(const QString& text, std::int32_t code) const;

    // ---- Debug copy of the frames ("DebugIOOutput.txt") --------------------

    // Whether the operator asked for the debug copy (the "Debug IO Output?"
    // box); the window installs the source, false without one.
    void SetDebugIOEnabledSource(std::function<bool()> source) { debugIOEnabled_ = std::move(source); }
    bool DebugIOEnabled() const { return debugIOEnabled_ && debugIOEnabled_(); }
    // The folder of the debug file: the executable's folder when the program
    // may write there, otherwise the user's state folder (DebugStateFolder),
    // made when it is missing. Tests set a folder of their own.
    void SetDebugFileFolder(const QString& folder) { debugFolder_ = folder; }
    QString DebugFilePath() const;
    // Appends every frame of one call, each followed by CR LF, in one opening
    // of the file. Throws FileError when the file cannot be opened, written
    // or closed; callers write it before sending any frame of the call.
    void WriteDebugCopy(const QList<QByteArray>& frames) const;

    // The send phase every sender shares: the debug copy of all `frames`
    // when it is enabled (a FileError leaves before anything is sent), then
    // each frame to SendToDisplay in order, even after a failure. Returns the
    // code of the last frame (0 for none).
    std::int32_t SendFrames(const QList<QByteArray>& frames, SerialFrame kind = SerialFrame::Packet);

    // ---- UDP mode ------------------------------------------------------------

    // The UDP display client's target; the window sets them from the
    // settings (IPAddr, UDPPort). Takes effect with the next connect. None at
    // start-up.
    void SetUdpTarget(const QString& address, std::uint16_t port) { udp_.setServer(address, port); }
    // Asks the UDP client to connect / disconnect. A connect that fails
    // leaves the client disconnected; the next UDP send asks again.
    void ConnectUdpClient() { udp_.connectToServer(); }
    void DisconnectUdpClient() { udp_.disconnectFromServer(); }
    bool UdpClientConnected() const { return udp_.isConnected(); }
    qintptr UdpSocketDescriptor() const { return udp_.socketDescriptor(); }

private:
    std::int32_t sendSerial(const QByteArray& frame, SerialFrame kind);
    std::int32_t failed(std::int32_t code);
    std::int32_t succeeded();
    void lineStalled(bool stalled);
    void report(const QString& text, std::int32_t code) const;
    void reopen();
    void closeHandle();

    OutputErrorReporter reporter_;
    std::function<bool()> debugIOEnabled_;
    QString debugFolder_;
    SerialSettings serial_;
    // The line of the open port (PortHandle), made with the first send to it.
    std::unique_ptr<SerialLine> line_;
    UdpDisplayClient udp_;
    bool failing_ = false;
    // The serial device failed: the timer opens it again, sends wait for that.
    bool reopenPending_ = false;
    // The device was opened again while failing: the handler runs to try it.
    bool reopened_ = false;
    QTimer reopenTimer_;
    QTimer backNotice_;
    std::function<void()> linkBack_;
};

} // namespace orvane
