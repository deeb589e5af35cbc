#pragma once
// A FIFO for the tests of the state files. While a GuardiaFifo lives, a reader that has
// been blocked in the FIFO's open for a few seconds is let go (a writer opens it and closes
// it at once, which gives the reader an empty file), so that a row whose code blocks fails
// on scattata() instead of hanging the whole test.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace vendrisa::prova
{

inline bool CreaFifo(const std::string& percorso)
{
    ::unlink(percorso.c_str());
    return ::mkfifo(percorso.c_str(), 0600) == 0;
}

class GuardiaFifo
{
public:
    explicit GuardiaFifo(std::string fifo,
                         std::chrono::milliseconds attesa = std::chrono::seconds(5))
        : fifo_(std::move(fifo)), attesa_(attesa), guardia_([this] { guarda(); })
    {
    }
    ~GuardiaFifo()
    {
        fine_ = true;
        guardia_.join();
    }
    GuardiaFifo(const GuardiaFifo&) = delete;
    GuardiaFifo& operator=(const GuardiaFifo&) = delete;

    // A reader was found blocked and let go.
    bool scattata() const { return scattata_; }

private:
    void guarda()
    {
        const auto limite = std::chrono::steady_clock::now() + attesa_;
        while (!fine_) {
            // Only a reader with the FIFO open lets a writer open it without blocking.
            if (std::chrono::steady_clock::now() >= limite) {
                const int fd = ::open(fifo_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    scattata_ = true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string fifo_;
    std::chrono::milliseconds attesa_;
    std::atomic<bool> fine_{false};
    std::atomic<bool> scattata_{false};
    std::thread guardia_;
};

} // namespace vendrisa::prova
