#pragma once
// Writes captured saves off the main thread: encoding, checksum, the flushed temporary file, the
// backup and the rename happen on a worker, one save at a time. A save handed over while another
// is being written waits; a newer one handed over meanwhile takes its place (only the latest
// moment is worth the disk). Results come back to the thread that polls them, which logs them.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class SaveWriter final {
public:
    struct Done {
        long long sequence = 0;
        std::string reason;
        bool ok = false;
        std::string why;  // when not ok
        double ms = 0;    // encoding and writing, on the worker
        size_t bytes = 0;
    };

    SaveWriter() = default;
    ~SaveWriter();  // the save in hand and the one waiting are written first
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Hands a save over; a save still waiting (not yet begun) is dropped for it.
    void Submit(std::string path, nlohmann::json game, long long sequence, std::string reason);
    // Writes on this thread, after whatever was handed over has been written.
    Done WriteHere(const std::string& path, const nlohmann::json& game, long long sequence, std::string reason);
    // Waits until nothing is waiting or being written.
    void Wait();
    // What has finished since the last call, in order.
    std::vector<Done> TakeDone();
    [[nodiscard]] bool busy();

private:
    struct Job {
        std::string path;
        nlohmann::json game;
        long long sequence = 0;
        std::string reason;
    };
    static Done Run(const std::string& path, const nlohmann::json& game, long long sequence, std::string reason);
    void Loop();
    // The worker of this process: after a fork the child has none and writes on its own thread.
    [[nodiscard]] bool OwnWorker() const;

    std::mutex m_;
    std::condition_variable cv_;
    std::optional<Job> waiting_;
    bool writing_ = false;
    bool stop_ = false;
    std::vector<Done> done_;
    std::unique_ptr<std::thread> worker_;
    long ownerPid_ = 0;
};
