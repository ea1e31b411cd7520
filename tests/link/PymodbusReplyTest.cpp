// Automatic replies answering a real Modbus RTU master: pymodbus (Debian's
// python3-pymodbus, with python3-serial-asyncio) reads holding register 0 of
// unit 1 through a socat pair of pseudo-terminals, and the rule's reply,
// with the CRC the program appends, is what it gets. The frame that asks is
// cut by the silence of 3.5 characters at 9600 baud.
#include "FakeWindow.h"
#include "PtyPair.h"
#include "RecvFileScratch.h"
#include "RecvWorker.h"
#include "SendWorker.h"

#include "text/Checksum.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quillon {
namespace {

using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& args, const std::string& out) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int e = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return e == 0 ? pid : -1;
}

TEST(PymodbusReply, TheMasterReadsTheValueTheRuleReplies) {
    test::RecvFileScratch scratch;
    const std::string a = scratch.path("a"), b = scratch.path("b");
    const pid_t socat = spawn({"socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b}, scratch.path("socat"));
    ASSERT_GT(socat, 0) << "socat is needed (scripts/deps.sh)";
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!(std::filesystem::exists(a) && std::filesystem::exists(b)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);

    LinkState link;
    test::FakeWindow window(link);
    RecvFile file;
    {
        int error = 0;
        auto device = openSerialDevice(a, scratch.path(""), error);
        ASSERT_TRUE(device) << "errno " << error;
        ASSERT_EQ(device->applySettings({9600, 8, kParityNone, kStopOne}), 0);
        ConversationRules rules;
        rules.frames.silence = defaultSilence(9600, 10);
        rules.replyCheck = kChecksumCrc16Modbus;
        rules.replies.push_back({true, *parseBytePattern("01 03 00 00 00 01"), std::string("\x01\x03\x02\x12\x34", 5), 0ms});
        link.m_rules.set(rules);
        link.m_bFrameDisplay.store(true);
        link.m_bAutoReply.store(true);
        link.m_hComm.store(device);
        link.m_bRecvEnable.store(true);
    }
    RecvWorker recv(link, window, file, {-1, -1});
    SendWorker send(link, window, file, {-1, -1});
    recv.start();
    send.start();

    const std::string out = scratch.path("master");
    const pid_t master = spawn({"/usr/bin/python3", QUILLON_TEST_SOURCE_DIR "/modbus_master.py", b, "1", "0"}, out);
    ASSERT_GT(master, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(master, &status, 0), master);
    EXPECT_EQ(test::RecvFileScratch::contents(out), "4660\n") << test::RecvFileScratch::contents(out + ".err");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    recv.requestStop();
    send.requestStop();
    link.m_hComm.close();
    recv.join();
    send.join();
    ::kill(socat, SIGTERM);
    ::waitpid(socat, &status, 0);
}

}  // namespace
}  // namespace quillon
