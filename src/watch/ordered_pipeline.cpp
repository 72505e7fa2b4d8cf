// SPDX-License-Identifier: MIT
#include "watch/ordered_pipeline.h"

#include "platform/memory.h"

#include <algorithm>
#include <system_error>

namespace vantrel::watch {

OrderedPipeline::Worker::Worker(OrderedPipeline& pipeline, std::size_t buffers)
    : pipeline_(pipeline), buffers_(buffers) {}

// The total is the bytes the buffers occupy now, which is what held_ is brought back to.
std::size_t OrderedPipeline::Worker::capacity() const {
    std::size_t total = 0;
    for (const std::vector<std::uint8_t>& buffer : buffers_) {
        total += buffer.capacity();
    }
    return total;
}

bool OrderedPipeline::Worker::makeRoom(std::size_t which, std::uint64_t bytes) {
    std::vector<std::uint8_t>& buffer = buffers_[which];
    if (buffer.capacity() >= bytes) {
        return true;
    }
    std::vector<std::uint8_t>().swap(buffer);
    // The request is clamped to size_t, so on a platform with a narrower size_t a huge request
    // becomes the largest size rather than wrapping around.
    const std::size_t room = static_cast<std::size_t>(
        std::min<std::uint64_t>(bytes, std::numeric_limits<std::size_t>::max()));
    {
        std::unique_lock lock(pipeline_.mutex_);
        pipeline_.used_ = pipeline_.used_ - held_ + capacity();
        held_ = capacity();
        pipeline_.workerWake_.notify_all();
        // The worker goes on over the budget only when its item is the one the caller waits for
        // (item_ == taken_). For example, with a budget of 100, 80 used and a room of 50, a worker
        // whose item is not next waits.
        pipeline_.workerWake_.wait(lock, [&] {
            return pipeline_.finished(item_) || item_ == pipeline_.taken_ ||
                   pipeline_.used_ + room <= pipeline_.budget_;
        });
        if (pipeline_.finished(item_)) {
            return false;
        }
        pipeline_.used_ += room;
        held_ += room;
    }
    // The reserve happens outside the lock, because the budget was already charged for room.
    buffer.reserve(room);
    platform::preferLargePages(buffer.data(), room);
    return true;
}

void OrderedPipeline::Worker::settle() {
    std::lock_guard lock(pipeline_.mutex_);
    pipeline_.used_ = pipeline_.used_ - held_ + capacity();
    held_ = capacity();
}

// Only the first asker sets taskAsked_. Once taskDone_ is true, every later call returns at once.
bool OrderedPipeline::Worker::awaitCallersTask() {
    std::unique_lock lock(pipeline_.mutex_);
    if (!pipeline_.taskAsked_) {
        pipeline_.taskAsked_ = true;
        pipeline_.callerWake_.notify_one();
    }
    pipeline_.workerWake_.wait(lock,
                               [&] { return pipeline_.taskDone_ || pipeline_.finished(item_); });
    return !pipeline_.finished(item_);
}

std::size_t OrderedPipeline::slotCount(const Options& options) {
    // For example, 3 workers and 1 flusher give 2*3+1+1 = 8 slots. Zero workers count as one.
    return 2 * std::size_t{std::max(1u, options.workers)} + 1 + options.flushers;
}

OrderedPipeline::OrderedPipeline(std::size_t items, const Options& options, Steps& steps)
    : items_(items), budget_(options.budget), flushers_(options.flushers > 0), steps_(steps),
      slots_(slotCount(options)) {
    const unsigned workers = std::max(1u, options.workers);
    threads_.reserve(workers + options.flushers);
    startThreads(workers, [this, buffers = options.buffersPerWorker] {
        Worker worker(*this, buffers);
        work(worker);
    });
    if (flushers_) {
        startThreads(options.flushers, [this] { flushMade(); });
    }
}

// Setting stopping_ makes finished() true for every index, so each waiting worker and flusher
// wakes and leaves its loop.
OrderedPipeline::~OrderedPipeline() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workerWake_.notify_all();
    flusherWake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

template <typename Body> void OrderedPipeline::startThreads(unsigned count, Body body) {
    const std::size_t before = threads_.size();
    for (unsigned i = 0; i < count; ++i) {
        try {
            threads_.emplace_back(body);
        } catch (const std::system_error&) {
            // Fewer threads are only slower.
            if (threads_.size() == before) {
                // The error is rethrown only when this call started no thread at all. Otherwise
                // the pipeline runs with the threads it has.
                throw;
            }
            break;
        }
    }
}

void OrderedPipeline::run() {
    for (std::size_t index = 0; index < items_; ++index) {
        const std::size_t slot = awaitItem(index);
        State state = slots_[slot].state;
        // An item is still Made here only when there are no flushers, so the calling thread writes
        // it itself.
        if (state == State::Made) {
            state = steps_.flush(index, slot) ? State::Ready : State::Failed;
        }
        const Outcome outcome = state == State::Skipped  ? Outcome::Skipped
                                : state == State::Failed ? Outcome::Failed
                                                         : Outcome::Made;
        const bool goOn = steps_.take(index, slot, outcome) && outcome != Outcome::Failed;
        {
            std::lock_guard lock(mutex_);
            // Freeing the slot and raising taken_ opens one more index to the workers' window in
            // work().
            slots_[slot].state = State::Free;
            ++taken_;
            if (!goOn) {
                stopping_ = true;
            }
        }
        workerWake_.notify_all();
        if (!goOn) {
            flusherWake_.notify_all();
            return;
        }
    }
}

std::size_t OrderedPipeline::awaitItem(std::size_t index) {
    // The item check ensures the slot already holds this index, not the earlier item that used the
    // same slot.
    const std::size_t slot = index % slots_.size();
    std::unique_lock lock(mutex_);
    for (;;) {
        const Slot& s = slots_[slot];
        if (s.item == index &&
            (s.state == State::Ready || s.state == State::Skipped || s.state == State::Failed ||
             (s.state == State::Made && !flushers_))) {
            return slot;
        }
        if (taskAsked_ && !taskDone_) {
            lock.unlock();
            // The caller's task runs without the lock, so workers and flushers keep going
            // meanwhile.
            steps_.callersTask();
            lock.lock();
            taskDone_ = true;
            workerWake_.notify_all();
            continue;
        }
        callerWake_.wait(lock);
    }
}

void OrderedPipeline::work(Worker& worker) {
    for (;;) {
        std::size_t index = 0;
        std::size_t slot = 0;
        {
            std::unique_lock lock(mutex_);
            // A slot is free again once the item that had it is taken.
            workerWake_.wait(lock,
                             [&] { return finished(next_) || next_ < taken_ + slots_.size(); });
            if (finished(next_)) {
                break;
            }
            index = next_++;
            slot = index % slots_.size();
            slots_[slot].item = index;
            slots_[slot].state = State::Working;
        }
        worker.item_ = index;
        Outcome outcome = Outcome::Failed;
        try {
            // Any exception leaves outcome as Failed.
            outcome = steps_.make(index, slot, worker);
        } catch (...) {
            // Memory exhausted, or any other fault: the item fails.
        }
        settle(slot, outcome == Outcome::Made      ? State::Made
                     : outcome == Outcome::Skipped ? State::Skipped
                                                   : State::Failed);
    }
    // The worker's bytes are handed back to the budget before the thread ends, so workers still
    // waiting in makeRoom can go on.
    const std::size_t held = worker.held_;
    worker.buffers_.clear();
    {
        std::lock_guard lock(mutex_);
        used_ -= held;
    }
    workerWake_.notify_all();
}

void OrderedPipeline::flushMade() {
    for (;;) {
        Slot* made = nullptr;
        {
            std::unique_lock lock(mutex_);
            flusherWake_.wait(lock, [&] { return stopping_ || (made = firstMade()) != nullptr; });
            if (stopping_) {
                return;
            }
            // The slot is marked Flushing under the lock, so no other flusher picks the same item.
            made->state = State::Flushing;
        }
        const auto slot = static_cast<std::size_t>(made - slots_.data());
        bool flushed = false;
        try {
            flushed = steps_.flush(made->item, slot);
        } catch (...) {
            // Memory exhausted: the item fails.
        }
        settle(slot, flushed ? State::Ready : State::Failed);
    }
}

OrderedPipeline::Slot* OrderedPipeline::firstMade() {
    Slot* first = nullptr;
    for (Slot& slot : slots_) {
        if (slot.state == State::Made && !finished(slot.item) &&
            (first == nullptr || slot.item < first->item)) {
            first = &slot;
        }
    }
    return first;
}

void OrderedPipeline::settle(std::size_t slot, State state) {
    {
        std::lock_guard lock(mutex_);
        slots_[slot].state = state;
        if (state == State::Failed) {
            // Lowering failedAt_ makes finished() true for every later item, which ends their
            // workers' waits.
            failedAt_ = std::min(failedAt_, slots_[slot].item);
        }
    }
    if (state == State::Made && flushers_) {
        flusherWake_.notify_one();
        return;
    }
    callerWake_.notify_one();
    if (state == State::Failed) {
        workerWake_.notify_all();
    }
}

bool OrderedPipeline::finished(std::size_t index) const {
    // The comparison is strict (>), so the failed item itself is still taken by the calling
    // thread, which then stops.
    return stopping_ || index >= items_ || index > failedAt_;
}

} // namespace vantrel::watch
