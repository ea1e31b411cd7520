#pragma once
// The network serial server users run, started by a test or a benchmark on
// loopback: ser2net (Debian's package "ser2net") with a configuration in a
// folder of its own, serving devices the caller holds (the slave of a
// pseudo-terminal whose master the caller keeps; give its real /dev/pts/N,
// not a link: ser2net 4.3 misreads a linked path). Each connection gets a
// free loopback port. start() waits until every port listens; stop() ends
// the server by its PID. Free of the test framework, so benchmarks use it too.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quillon::test {

struct Ser2netConnection {
    // RFC 2217 (a telnet(rfc2217) accepter), else a raw byte pipe (tcp).
    bool rfc2217 = true;
    std::string device;
    // Lines under "options:", e.g. "kickolduser: true".
    std::vector<std::string> options;
    // Given by the server object: a free loopback port.
    std::uint16_t port = 0;
};

class Ser2netServer {
public:
    // The program, or "" when the package is not installed. /usr/sbin is
    // looked in too: a plain user's PATH often lacks it.
    static std::string program() {
        std::vector<std::string> folders;
        if (const char* path = std::getenv("PATH")) {
            std::stringstream all(path);
            for (std::string folder; std::getline(all, folder, ':');) folders.push_back(folder);
        }
        folders.push_back("/usr/sbin");
        for (const std::string& folder : folders) {
            const std::string candidate = folder + "/ser2net";
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        return {};
    }

    static std::string missingMessage() {
        return "ser2net is not installed: install Debian's package ser2net (scripts/deps.sh does, for the tests)";
    }

    explicit Ser2netServer(std::vector<Ser2netConnection> connections) : m_connections(std::move(connections)) {
        std::string folder = (std::filesystem::temp_directory_path() / "quillon-ser2net-XXXXXX").string();
        if (::mkdtemp(folder.data())) m_folder = folder;
        // All ports are taken before any is let go, so no two are the same.
        std::vector<int> held;
        for (Ser2netConnection& c : m_connections) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t len = sizeof a;
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
                c.port = ntohs(a.sin_port);
            held.push_back(fd);
        }
        for (int fd : held) ::close(fd);
    }
    ~Ser2netServer() {
        stop();
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }
    Ser2netServer(const Ser2netServer&) = delete;
    Ser2netServer& operator=(const Ser2netServer&) = delete;

    std::uint16_t port(std::size_t connection = 0) const { return m_connections.at(connection).port; }
    pid_t pid() const { return m_pid; }

    // Starts the server and waits until every port listens. False with
    // `why` set when it could not.
    bool start(std::string& why) {
        const std::string ser2net = program();
        if (ser2net.empty()) {
            why = missingMessage();
            return false;
        }
        if (m_folder.empty()) {
            why = "no temporary folder for ser2net's configuration";
            return false;
        }
        writeConfiguration();
        const std::string config = m_folder + "/ser2net.yaml";
        const std::string log = logPath();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // -n: stay in the foreground (so the PID is the server's); -d: the
        // log to stdout; -u: no UUCP lock files (the test's pseudo-terminal
        // is no system port); -c: this configuration alone.
        std::vector<std::string> args{ser2net, "-n", "-d", "-u", "-c", config};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int e = ::posix_spawn(&m_pid, ser2net.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (e != 0) {
            m_pid = -1;
            why = "could not start " + ser2net + ": errno " + std::to_string(e);
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            bool all = true;
            for (const Ser2netConnection& c : m_connections) all = all && listening(c.port);
            if (all) return true;
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                why = "ser2net ended at start; its log:\n" + logText();
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                why = "ser2net did not listen within 10 s; its log:\n" + logText();
                stop();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Ends the server by its PID: SIGTERM, then SIGKILL after 5 s.
    void stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_pid = -1;
    }

    std::string logText() const {
        std::ifstream in(logPath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Whether something listens on 127.0.0.1:`port`, from /proc/net/tcp:
    // connecting to find out would start a session and open the device.
    static bool listening(std::uint16_t port) {
        std::ifstream tcp("/proc/net/tcp");
        char want[16];
        std::snprintf(want, sizeof want, "0100007F:%04X", port);
        std::string line;
        std::getline(tcp, line);
        while (std::getline(tcp, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            if (local == want && state == "0A") return true;
        }
        return false;
    }

private:
    std::string logPath() const { return m_folder + "/ser2net.log"; }

    void writeConfiguration() const {
        std::ofstream out(m_folder + "/ser2net.yaml");
        out << "%YAML 1.1\n---\n";
        int n = 0;
        for (const Ser2netConnection& c : m_connections) {
            out << "connection: &c" << n++ << "\n";
            out << "  accepter: " << (c.rfc2217 ? "telnet(rfc2217),tcp" : "tcp") << ",127.0.0.1," << c.port << "\n";
            out << "  connector: serialdev," << c.device << ",9600n81,local\n";
            if (!c.options.empty()) {
                out << "  options:\n";
                for (const std::string& o : c.options) out << "    " << o << "\n";
            }
        }
    }

    std::vector<Ser2netConnection> m_connections;
    std::string m_folder;
    pid_t m_pid = -1;
};

}  // namespace quillon::test
