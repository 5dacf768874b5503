// A stand-in for the COM server's client library (see ComServerClient.h),
// for tests and benchmarks. The machine name is "host:port" of a tc65sim
// listening on TCP: the stand-in plays the server and its line. A packet's
// data bytes go to the simulator as they stand; frames coming back are
// handed to the packet callback, from the stand-in's own reader thread, when
// their route is subscribed, and dropped otherwise (so are the simulator's
// receipts: the server receipts its own line).
//
// Scripted through the environment, read at OpenComPorts:
//   COMSERVER_STANDIN_LOG       JSON-lines log of every call and callback
//   COMSERVER_STANDIN_READY_MS  the server reports ready this long after the connect
//   COMSERVER_STANDIN_SEND      results of the first SendPacket calls, comma-separated:
//                               "ok" sends, a negative number is returned with nothing sent;
//                               the reconnect that a -103 asks for keeps the rest of the list
#include "codec/LineBytes.h"
#include "host/ComServerClient.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using TClock = std::chrono::steady_clock;

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string Route(uint16_t route) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", route);
    return text;
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

class TStandIn {
public:
    ~TStandIn() { Disconnect(); }

    void Log(const std::string& call, const std::string& fields = {}) {
        std::lock_guard lock(logMutex_);
        WriteLogLine(call, fields);
    }

    // With logMutex_ held.
    void WriteLogLine(const std::string& call, const std::string& fields) {
        if (!log_)
            return;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now().time_since_epoch()).count();
        if (std::fprintf(log_, "{\"call\":%s,\"us\":%lld%s%s}\n", Quoted(call).c_str(), static_cast<long long>(us),
                         fields.empty() ? "" : ",", fields.c_str()) < 0 ||
            std::fflush(log_) != 0)
            LogLost();
    }

    int32_t Open(const char* machine) {
        Disconnect();
        OpenLog();
        Log("OpenComPorts", "\"machine\":" + Quoted(machine ? machine : ""));
        // A new connection that the stand-in asked for goes on with the
        // rest of the script; any other, or a new script, starts afresh.
        const std::string scriptText = Env("COMSERVER_STANDIN_SEND");
        if (!reconnectAsked_ || scriptText != scriptText_) {
            scriptText_ = scriptText;
            sendScript_.clear();
            std::stringstream script(scriptText);
            for (std::string item; std::getline(script, item, ',');)
                sendScript_.push_back(item == "ok" ? 0 : std::atoi(item.c_str()));
        }
        reconnectAsked_ = false;
        readyDelay_ = std::chrono::milliseconds(std::atoi(Env("COMSERVER_STANDIN_READY_MS").c_str()));
        socket_ = ConnectTo(machine ? machine : "");
        if (socket_ < 0)
            return -1;
        connectedAt_ = TClock::now();
        reader_ = std::thread([this] { ReadLoop(); });
        return 0;
    }

    void Disconnect() {
        if (socket_ >= 0)
            shutdown(socket_, SHUT_RDWR);
        if (reader_.joinable())
            reader_.join();
        if (socket_ >= 0)
            close(socket_);
        socket_ = -1;
        std::lock_guard lock(routesMutex_);
        routes_.clear();
    }

    int32_t Ready() {
        const bool ready = socket_ >= 0 && TClock::now() - connectedAt_ >= readyDelay_;
        Log("Client0IsReadyForUser", std::string("\"result\":") + (ready ? "1" : "0"));
        return ready ? 1 : 0;
    }

    int32_t Send(const uint8_t* port, const uint8_t* block, int32_t maxRecord) {
        int32_t count = 0;
        std::memcpy(&count, block, 4);
        const uint8_t* data = block + 4;
        int32_t result = count;
        if (!sendScript_.empty()) {
            if (sendScript_.front() < 0)
                result = sendScript_.front();
            reconnectAsked_ = result == -103;
            sendScript_.pop_front();
        }
        // The log is held over the write, so that an answer quick enough to
        // come back before this call returns is logged after it.
        std::lock_guard lock(logMutex_);
        if (result >= 0 && (socket_ < 0 || !WriteAll(data, static_cast<size_t>(count))))
            result = -1;
        std::ostringstream fields;
        fields << "\"port\":" << int(*port) << ",\"hex\":\"" << Hex(data, static_cast<size_t>(count))
               << "\",\"requestNo\":" << int(data[count]) << ",\"packetNo\":" << int(data[count + 1])
               << ",\"last\":" << int(data[count + 2]) << ",\"max\":" << maxRecord << ",\"result\":" << result;
        WriteLogLine("SendPacket", fields.str());
        return result;
    }

    void Subscribe(const char* call, uint8_t port, uint16_t route, bool add) {
        {
            std::lock_guard lock(routesMutex_);
            if (add)
                routes_.insert(route);
            else
                routes_.erase(route);
        }
        Log(call, "\"port\":" + std::to_string(port) + ",\"route\":\"" + Route(route) + "\"");
    }

    void DeleteAll() {
        {
            std::lock_guard lock(routesMutex_);
            routes_.clear();
        }
        Log("DeleteAllAbonents");
    }

    void SetPacketHandle(TComServerPacketProc code, void* object) {
        std::lock_guard lock(routesMutex_);
        packetProc_ = code;
        packetObject_ = object;
    }

    void CallBack(const uint8_t* block) {
        TComServerPacketProc proc = nullptr;
        void* object = nullptr;
        {
            std::lock_guard lock(routesMutex_);
            proc = packetProc_;
            object = packetObject_;
        }
        Log("callback", "\"injected\":true");
        if (proc)
            std::thread([&] { proc(object, 0, block); }).join();
    }

private:
    void OpenLog() {
        std::lock_guard lock(logMutex_);
        const std::string path = Env("COMSERVER_STANDIN_LOG");
        if (path == logPath_)
            return;
        if (log_)
            std::fclose(log_);
        logPath_ = path;
        log_ = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
        if (!path.empty() && !log_)
            LogLost();
    }

    // The tests judge a run by the log: a call left out of it would read as
    // one never made, so a log that cannot be kept stops the program here.
    [[noreturn]] void LogLost() const {
        std::fprintf(stderr, "comserver-standin: cannot write the log %s: %s\n", logPath_.c_str(),
                     std::strerror(errno));
        std::abort();
    }

    static int ConnectTo(const std::string& machine) {
        const size_t colon = machine.rfind(':');
        if (colon == std::string::npos)
            return -1;
        const std::string host = machine.substr(0, colon);
        const std::string port = machine.substr(colon + 1);
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
            return -1;
        int fd = -1;
        for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
            fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
            if (fd >= 0 && connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
                close(fd);
                fd = -1;
            }
        }
        freeaddrinfo(found);
        if (fd >= 0) {
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        return fd;
    }

    bool WriteAll(const uint8_t* data, size_t count) {
        while (count > 0) {
            const ssize_t n = send(socket_, data, count, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            count -= static_cast<size_t>(n);
        }
        return true;
    }

    void ReadLoop() {
        std::vector<uint8_t> pending;
        uint8_t buffer[4096];
        for (;;) {
            const ssize_t n = recv(socket_, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            pending.insert(pending.end(), buffer, buffer + n);
            DeliverFrames(pending);
        }
    }

    // Cuts whole frames (STX ... ETX; the route bytes after STX may be any
    // value) and drops what lies between them.
    void DeliverFrames(std::vector<uint8_t>& pending) {
        for (;;) {
            size_t start = 0;
            while (start < pending.size() && pending[start] != line::kStx)
                ++start;
            size_t end = start + 3;
            while (end < pending.size() && pending[end] != line::kEtx)
                ++end;
            if (end >= pending.size()) {
                pending.erase(pending.begin(), pending.begin() + static_cast<long>(start));
                return;
            }
            Deliver(std::vector<uint8_t>(pending.begin() + static_cast<long>(start),
                                         pending.begin() + static_cast<long>(end) + 1));
            pending.erase(pending.begin(), pending.begin() + static_cast<long>(end) + 1);
        }
    }

    void Deliver(const std::vector<uint8_t>& frame) {
        const uint16_t route = static_cast<uint16_t>(frame[1] << 8 | frame[2]);
        TComServerPacketProc proc = nullptr;
        void* object = nullptr;
        {
            std::lock_guard lock(routesMutex_);
            if (routes_.count(route)) {
                proc = packetProc_;
                object = packetObject_;
            }
        }
        const std::string fields =
            "\"route\":\"" + Route(route) + "\",\"hex\":\"" + Hex(frame.data(), frame.size()) + "\"";
        if (!proc) {
            Log("dropped", fields);
            return;
        }
        std::vector<uint8_t> block(4 + frame.size());
        const int32_t count = static_cast<int32_t>(frame.size());
        std::memcpy(block.data(), &count, 4);
        std::memcpy(block.data() + 4, frame.data(), frame.size());
        Log("callback", fields);
        proc(object, 0, block.data());
    }

    std::mutex logMutex_;
    std::FILE* log_ = nullptr;
    std::string logPath_;
    std::mutex routesMutex_;
    std::set<uint16_t> routes_;
    TComServerPacketProc packetProc_ = nullptr;
    void* packetObject_ = nullptr;
    std::deque<int32_t> sendScript_;
    std::string scriptText_;
    bool reconnectAsked_ = false;
    std::chrono::milliseconds readyDelay_{0};
    TClock::time_point connectedAt_;
    int socket_ = -1;
    std::thread reader_;
};

TStandIn& StandIn() {
    static TStandIn standIn;
    return standIn;
}

}  // namespace

STANDIN_EXPORT int32_t OpenComPorts(const char* machineName) { return StandIn().Open(machineName); }

STANDIN_EXPORT int32_t SetClientName(const char* clientName) {
    StandIn().Log("SetClientName", "\"name\":" + Quoted(clientName ? clientName : ""));
    return 0;
}

STANDIN_EXPORT int32_t SetPacketHandle(TComServerPacketProc code, void* object) {
    StandIn().SetPacketHandle(code, object);
    StandIn().Log("SetPacketHandle", std::string("\"set\":") + (code ? "true" : "false"));
    return 0;
}

STANDIN_EXPORT int32_t SetMessageHandle(TComServerMessageProc code, void*) {
    StandIn().Log("SetMessageHandle", std::string("\"set\":") + (code ? "true" : "false"));
    return 0;
}

STANDIN_EXPORT int32_t Client0IsReadyForUser(void) { return StandIn().Ready(); }

#ifndef STANDIN_WITHOUT_SEND_PACKET
STANDIN_EXPORT int32_t SendPacket(const uint8_t* portNumber, const uint8_t* block, int32_t maxRecord) {
    return StandIn().Send(portNumber, block, maxRecord);
}
#endif

STANDIN_EXPORT int32_t AddAbonent(uint8_t portNumber, uint16_t route) {
    StandIn().Subscribe("AddAbonent", portNumber, route, true);
    return 0;
}

STANDIN_EXPORT int32_t DeleteAbonent(uint8_t portNumber, uint16_t route) {
    StandIn().Subscribe("DeleteAbonent", portNumber, route, false);
    return 0;
}

STANDIN_EXPORT int32_t DeleteAllAbonents(void) {
    StandIn().DeleteAll();
    return 0;
}

STANDIN_EXPORT int32_t CloseComPorts(void) {
    StandIn().Log("CloseComPorts");
    StandIn().Disconnect();
    return 0;
}

// Not part of the library's contract: tests hand a block (or none) of their
// own making to the registered packet callback from a thread of the
// stand-in, as a misbehaving server would.
STANDIN_EXPORT void ComServerStandInCallBack(const uint8_t* block) { StandIn().CallBack(block); }
