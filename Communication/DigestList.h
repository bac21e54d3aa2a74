#pragma once
// The MD5 digests of the data files read at start-up; every ranking upload
// carries them so that the server knows which data a time was ridden with.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The entry name of a data file path: its pieces without "GameData", joined by "_".
std::string MakeEntryName(const std::string& path);
// The MD5 of the bytes, each byte written as "%02x" of its signed value (the server's form).
std::string Md5Hex(const void* bytes, std::size_t size);

namespace Storage {
class CMemoryBlock;
}

// Hashing is the bulk of the start-up pass, so a few worker threads do it while
// the loader goes on reading; every reader first waits for the pending hashes.
class CDigestList {
public:
    CDigestList() = default;
    // Hashes not yet begun are dropped; the running ones are waited for.
    ~CDigestList();
    CDigestList(const CDigestList&) = delete;
    CDigestList& operator=(const CDigestList&) = delete;

    // Digests the file's bytes under the entry name of its path; a name added again takes the new digest.
    // The bytes are read later on a worker thread: they must outlive the list or its next reading
    // (the storage cache keeps every collected file for good).
    void Add(const std::string& path, const Storage::CMemoryBlock& file);
    // The entry names in bytewise ascending order.
    std::vector<std::string> GetNames() const;
    // The digest text of a name the list holds.
    std::string Get(const std::string& name) const;

private:
    struct Entry {
        std::string digest;
        unsigned long long latestAdd = 0;
    };
    struct Job {
        const Storage::CMemoryBlock* file;
        Entry* entry;
        unsigned long long add;
    };

    void StartWorkers();
    void Work();
    std::unique_lock<std::mutex> LockWhenDone() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    std::condition_variable queued_;
    // Map nodes stay put, so a job may point at its entry.
    std::map<std::string, Entry> digests_;
    std::deque<Job> queue_;
    std::size_t pending_ = 0;
    unsigned long long addCount_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
