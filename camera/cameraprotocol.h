#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The camera control protocol of the built-in SDK backend, as values. Pure functions
// only: no sockets, no timers. The tool's client and the device simulator's cameras both
// use them. Layout and exchange: docs/camera-protocol.md.

// Command numbers, control actions and result codes travel in the frames below, so they
// live here where both ends see them; the SDK front end (camera/camerasdk.h) uses the
// same names.
namespace CameraSdk {

constexpr quint16 DefaultPort = 34567;

// Configuration commands and the sizes of their blocks.
enum Command : int {
    CmdAccounts = 1, // read, channel -1
    CmdAddAccount = 2,
    CmdRenameAccount = 3,
    CmdChangePassword = 8,
    CmdNetCommon = 20,
    CmdDisplay = 30, // channel -1
    CmdDhcp = 37,
    CmdDns = 43,
    CmdDisplayShort = 82,      // channel -1
    CmdCameraParams = 94,      // channel = index
    CmdCameraParamHeader = 95, // read, channel -1
    CmdNetOrder = 107,
    CmdNetOrderFunction = 108,
};

// Size of the block of a command, 0 for an unknown command.
int blockSize(int command);

enum ControlAction : int {
    ControlRestart = 0,
};

// Result codes. Writes answer > 0 on success; reads and the device control answer
// non-zero / true on success and leave the reason of a failure in the last error.
enum Result : int {
    Ok = 0,
    ErrorGeneral = -10000,
    ErrorNotInitialised = -10001,
    ErrorInvalidArgument = -10002,
    ErrorNotLoggedIn = -10003,      // unknown login id, or no login on this connection
    ErrorConnectFailed = -10004,    // camera not reachable within the connection time
    ErrorTimeout = -10005,          // sent, no answer within the time-out
    ErrorConnectionClosed = -10006, // the session's connection dropped
    ErrorBadAnswer = -10007,        // the camera's answer could not be read
    ErrorLoginPassword = -11300,
    ErrorLoginUser = -11301,
    ErrorAccountExists = -11302,
    ErrorNoSuchAccount = -11303,
    ErrorAccountsFull = -11304,
    ErrorOldPassword = -11305,
    ErrorUnknownCommand = -11400,
    RestartNeeded = -11401, // accepted, applies after a restart
    ErrorBlockSize = -11402,
    ErrorChannel = -11403,
    ErrorReadFailed = -11404,
};

// Value the login's error output is preset to by the caller.
constexpr int LoginErrorPreset = 666;

} // namespace CameraSdk

namespace CameraProtocol {

constexpr char Magic[] = "KCSP";
constexpr int MagicSize = 4;
constexpr quint8 Version = 1;
constexpr int HeaderSize = 16;
// The largest block is the account list (721972 bytes); a frame never needs more.
constexpr quint32 MaxPayload = 1024 * 1024;
// Name and password digest of a login request.
constexpr int MaxLoginField = 256;

enum MessageType : quint8 {
    LoginRequest = 0x01,
    LogoutRequest = 0x02,
    ReadRequest = 0x03,
    WriteRequest = 0x04,
    ControlRequest = 0x05,
    LoginAnswer = 0x81,
    LogoutAnswer = 0x82,
    ReadAnswer = 0x83,
    WriteAnswer = 0x84,
    ControlAnswer = 0x85,
    ErrorAnswer = 0xFF, // request the camera could not take (unknown type, bad payload)
};

struct Frame
{
    quint8 type = 0;
    quint32 sequence = 0; // an answer carries the sequence of its request
    QByteArray payload;

    bool operator==(const Frame &o) const;
    QString toString() const;
};

QByteArray encodeFrame(const Frame &frame);

struct FrameDecode
{
    enum Status {
        Complete, // frame holds the first frame of the buffer; consumed is its length
        NeedMore, // the buffer is a valid beginning of a frame
        Invalid,  // the buffer does not start with a frame; the stream cannot be resynchronised
    };
    Status status = NeedMore;
    Frame frame;
    int consumed = 0;
    QString error;
};

// Looks at the start of a received byte stream. Never reads past its end.
FrameDecode decodeFrame(const QByteArray &buffer);
// The same for the stream from byte offset on (0 <= offset <= buffer size), so a reader
// can take many frames from one buffer without copying its rest each time.
FrameDecode decodeFrame(const QByteArray &buffer, int offset);

// --- Payloads (integers big-endian; byte strings with a length prefix) ------------------

struct LoginRequestBody
{
    QByteArray userName;
    QByteArray passwordDigest; // the stored form, never the password itself
    bool operator==(const LoginRequestBody &o) const;
};
QByteArray encodeLoginRequest(const LoginRequestBody &body);
std::optional<LoginRequestBody> decodeLoginRequest(const QByteArray &payload);

struct LoginAnswerBody
{
    qint32 result = 0;     // > 0: logged in; else the reason
    QByteArray deviceInfo; // H264_DVR_DEVICEINFO bytes
    bool operator==(const LoginAnswerBody &o) const;
};
QByteArray encodeLoginAnswer(const LoginAnswerBody &body);
std::optional<LoginAnswerBody> decodeLoginAnswer(const QByteArray &payload);

struct ReadRequestBody
{
    qint32 command = 0;
    qint32 channel = 0;
    quint32 bufferSize = 0; // what the caller can take (informational)
    quint32 timeoutMs = 0;
    bool operator==(const ReadRequestBody &o) const;
};
QByteArray encodeReadRequest(const ReadRequestBody &body);
std::optional<ReadRequestBody> decodeReadRequest(const QByteArray &payload);

struct ReadAnswerBody
{
    qint32 result = 0; // 1: data follows; else the reason
    QByteArray data;
    bool operator==(const ReadAnswerBody &o) const;
};
QByteArray encodeReadAnswer(const ReadAnswerBody &body);
std::optional<ReadAnswerBody> decodeReadAnswer(const QByteArray &payload);

struct WriteRequestBody
{
    qint32 command = 0;
    qint32 channel = 0;
    quint32 timeoutMs = 0;
    QByteArray data;
    bool operator==(const WriteRequestBody &o) const;
};
QByteArray encodeWriteRequest(const WriteRequestBody &body);
std::optional<WriteRequestBody> decodeWriteRequest(const QByteArray &payload);

struct ControlRequestBody
{
    qint32 action = 0;
    quint32 timeoutMs = 0;
    bool operator==(const ControlRequestBody &o) const;
};
QByteArray encodeControlRequest(const ControlRequestBody &body);
std::optional<ControlRequestBody> decodeControlRequest(const QByteArray &payload);

// Logout, write, control and error answers carry one result code and nothing else.
QByteArray encodeResult(qint32 result);
std::optional<qint32> decodeResult(const QByteArray &payload);

// The answer type of a request type (0 for a type that is not a request).
quint8 answerTypeFor(quint8 requestType);

} // namespace CameraProtocol
