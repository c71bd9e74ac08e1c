// Linked into the test programs whose tests run whole GLUT programs: each such process gets an X
// server of its own. On one shared display a window that another test's window covers gets no display
// callbacks, so these tests used to run alone; with a display each, they run beside the others.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

class OwnDisplay : public ::testing::Environment {
public:
    void SetUp() override
    {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        server = fork();
        ASSERT_GE(server, 0);
        if (server == 0) RunServer(pipeEnds[1]);
        close(pipeEnds[1]);
        std::string number = ReadLine(pipeEnds[0]);
        close(pipeEnds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (scripts/setup installs it)";
        setenv("DISPLAY", (":" + number).c_str(), 1);
        unsetenv("XAUTHORITY"); // the shared display's cookie is not this server's, which asks for none
    }

    void TearDown() override
    {
        if (server <= 0) return;
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
        server = -1;
    }

private:
    // In the child: Xvfb picks a free display and writes its number to the pipe; it ends with the
    // test program, however that ends.
    [[noreturn]] static void RunServer(int numberOut)
    {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::string fd = std::to_string(numberOut);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
        _exit(127);
    }

    static std::string ReadLine(int fd)
    {
        std::string line;
        char c;
        while (read(fd, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    pid_t server = -1;
};

::testing::Environment* const ownDisplay = ::testing::AddGlobalTestEnvironment(new OwnDisplay);

} // namespace
