/*
 * Keeps one MD5 digest per entry name, hashed by worker threads that the first Add starts. Add
 * stamps the entry and queues a job. A worker hashes with the mutex released and stores its result
 * only if the stamp is still current. Readers wait until no job is pending and read while holding
 * the mutex.
 */
#include "Communication/DigestList.h"

#include "Communication/Crypto.h"
#include "LibTavirno/TextHelpers.h"
#include "Storage/MemoryBlock.h"

#include <algorithm>
#include <strings.h>

std::string MakeEntryName(const std::string& path)
{
    // A path with no slash falls back to backslashes. Any piece equal to GameData, in any case, is
    // left out, so GameData/Tracks/a.dat gives Tracks_a.dat.
    std::vector<std::string> pieces = SplitString(path, "/");
    if (pieces.size() == 1)
        pieces = SplitString(path, "\\");
    std::string name;
    bool first = true;
    for (const std::string& piece : pieces) {
        if (strcasecmp(piece.c_str(), "GameData") == 0)
            continue;
        if (!first)
            name += '_';
        name += piece;
        first = false;
    }
    return name;
}

std::string Md5Hex(const void* bytes, std::size_t size)
{
    std::string digest = Md5(bytes, size);
    std::string text;
    HexEncode(text, reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
    return text;
}

namespace {

// Enough to take MD5 off the start-up's critical path without crowding the loader's own thread.
const unsigned maxWorkers = 4;

} // namespace

CDigestList::~CDigestList()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void CDigestList::Add(const std::string& path, const Storage::CMemoryBlock& file)
{
    std::string name = MakeEntryName(path);
    std::lock_guard<std::mutex> lock(mutex_);
    if (workers_.empty())
        StartWorkers();
    // operator[] creates the entry on first use, and the fresh add number makes any earlier job
    // for this name discard its result.
    Entry& entry = digests_[name];
    entry.latestAdd = ++addCount_;
    queue_.push_back(Job{&file, &entry, entry.latestAdd});
    // pending_ counts queued and running jobs, and readers block until it returns to zero.
    ++pending_;
    queued_.notify_one();
}

void CDigestList::StartWorkers()
{
    // hardware_concurrency may report 0, and the count stays within 1 to 4: 8 cores give 4 workers
    // and 0 gives 1.
    unsigned count = std::max(1u, std::min(maxWorkers, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < count; ++i)
        workers_.emplace_back([this] { Work(); });
}

void CDigestList::Work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        Job job = queue_.front();
        queue_.pop_front();
        // Hashing runs unlocked so that other workers, Add and readers are not held up.
        lock.unlock();
        std::string digest = Md5Hex(job.file->GetData(), job.file->GetSize());
        lock.lock();
        // Two hashes of one name may finish out of order: the later Add wins.
        if (job.entry->latestAdd == job.add)
            job.entry->digest = std::move(digest);
        if (--pending_ == 0)
            done_.notify_all();
    }
}

std::unique_lock<std::mutex> CDigestList::LockWhenDone() const
{
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    // The lock is returned still held, so the caller reads digests_ while no worker writes.
    return lock;
}

std::vector<std::string> CDigestList::GetNames() const
{
    auto lock = LockWhenDone();
    std::vector<std::string> names;
    names.reserve(digests_.size());
    for (const auto& entry : digests_)
        names.push_back(entry.first);
    return names;
}

std::string CDigestList::Get(const std::string& name) const
{
    auto lock = LockWhenDone();
    auto found = digests_.find(name);
    // A name never added yields an empty string.
    return found == digests_.end() ? std::string() : found->second.digest;
}
