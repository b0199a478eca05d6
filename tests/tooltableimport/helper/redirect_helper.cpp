// What the command-runner tests run. Each argument is one step, done in order:
//   print:TEXT   writes TEXT (\b and \n escapes) and flushes
//   sleep:MS     waits
//   stdin        reads standard input to its end and prints how many bytes came
//   child:MS     starts a copy of itself that sleeps MS and prints its process id first
//   loop         prints a line every 10 ms, for ever
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {
void Print(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char e = text[++i];
            out += e == 'b' ? '\b' : e == 'n' ? '\n' : e;
        } else {
            out += text[i];
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        if (step.rfind("print:", 0) == 0) {
            Print(step.substr(6));
        } else if (step.rfind("sleep:", 0) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.substr(6))));
        } else if (step == "stdin") {
            size_t total = 0;
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
                total += n;
            std::printf("read %zu bytes\n", total);
            std::fflush(stdout);
        } else if (step.rfind("child:", 0) == 0) {
            const pid_t pid = fork();
            if (pid == 0) {
                std::printf("child %d\n", int(getpid()));
                std::fflush(stdout);
                std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(step.substr(6))));
                std::_Exit(0);
            }
        } else if (step == "loop") {
            for (;;) {
                std::printf("tick\n");
                std::fflush(stdout);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    return 0;
}
