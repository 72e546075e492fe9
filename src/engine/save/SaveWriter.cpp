/*
 * Writes save bodies to disk on one background thread, started by the first submit, and keeps the
 * outcomes until the caller collects them. A submitted job passes through a single waiting slot to
 * the loop, which writes it unlocked and queues its result. One mutex guards the slot, the flags
 * and the results, and one condition variable serves both the worker and those waiting for it.
 * After a fork the child has no such thread, so process ids decide who may wait or join.
 */
#include "engine/save/SaveWriter.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "engine/save/SaveFile.h"

SaveWriter::~SaveWriter() {
    if (!worker_) return;
    if (!OwnWorker()) {
        // A forked child: the worker belongs to the parent; its handle is not ours to join.
        (void)worker_.release();
        return;
    }
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    // A job still waiting is written before the join returns, since the loop leaves only once the
    // slot is empty.
    cv_.notify_all();
    worker_->join();
}

bool SaveWriter::OwnWorker() const { return worker_ && ownerPid_ == static_cast<long>(::getpid()); }

SaveWriter::Done SaveWriter::Run(const std::string& path, const nlohmann::json& game, long long sequence,
                                 std::string reason) {
    const auto t0 = std::chrono::steady_clock::now();
    Done d;
    d.sequence = sequence;
    d.reason = std::move(reason);
    d.ok = SaveFile::Write(path, game, d.why);
    d.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (d.ok) {
        std::error_code ec;
        d.bytes = static_cast<size_t>(std::filesystem::file_size(path, ec));
    }
    return d;
}

void SaveWriter::Submit(std::string path, nlohmann::json game, long long sequence, std::string reason) {
    if (worker_ && !OwnWorker()) {
        // No worker in this process (forked): write here, in order.
        Done d = Run(path, game, sequence, std::move(reason));
        std::lock_guard lock(m_);
        done_.push_back(std::move(d));
        return;
    }
    {
        std::lock_guard lock(m_);
        // Replaces a job not yet begun, which then gets no result: with 5 being written and 6
        // waiting, submitting 7 leaves results for 5 and 7 only.
        waiting_ = Job{std::move(path), std::move(game), sequence, std::move(reason)};
        if (!worker_) {
            ownerPid_ = static_cast<long>(::getpid());
            worker_ = std::make_unique<std::thread>([this] { Loop(); });
        }
    }
    cv_.notify_all();
}

void SaveWriter::Loop() {
    std::unique_lock lock(m_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || waiting_.has_value(); });
        if (!waiting_) return;  // stopping with nothing left to write
        Job job = std::move(*waiting_);
        waiting_.reset();
        // Set before unlocking, or Wait could see an empty slot and return while the file is still
        // being written.
        writing_ = true;
        lock.unlock();
        Done d = Run(job.path, job.game, job.sequence, std::move(job.reason));
        lock.lock();
        writing_ = false;
        done_.push_back(std::move(d));
        cv_.notify_all();
    }
}

void SaveWriter::Wait() {
    // In a forked child the copied flags might never clear, so waiting on them could hang.
    if (!OwnWorker()) return;
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return !writing_ && !waiting_; });
}

SaveWriter::Done SaveWriter::WriteHere(const std::string& path, const nlohmann::json& game, long long sequence,
                                       std::string reason) {
    // The file's order is the saves' order: what the worker holds goes to disk first.
    Wait();
    // The result goes straight to the caller and never appears in TakeDone.
    return Run(path, game, sequence, std::move(reason));
}

std::vector<SaveWriter::Done> SaveWriter::TakeDone() {
    std::lock_guard lock(m_);
    std::vector<Done> out;
    out.swap(done_);
    return out;
}

bool SaveWriter::busy() {
    std::lock_guard lock(m_);
    return writing_ || waiting_.has_value();
}
