// SPDX-License-Identifier: MIT
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace vantrel::watch {

// A list of items handled on several threads and taken strictly in list order.
// Workers take the items in list order and make each one; flushers (if any)
// then write what was made to disk; the calling thread takes each item's result
// in list order, so that whatever it decides is decided as by one thread that
// handles the items one after the other. An item that fails stops the pipeline
// at its place: what was made of later items is dropped, never taken.
//
// Workers keep their buffers from item to item, and together hold at most a
// budget of memory; the item the calling thread waits for is never held back
// by it, so an item larger than the whole budget is still handled, alone.
class OrderedPipeline {
public:
    // What became of an item on a worker or a flusher.
    enum class Outcome {
        Made,
        // Passed over: the calling thread takes it and goes on.
        Skipped,
        // The pipeline stops at it.
        Failed,
    };

    class Worker;

    // What the pipeline's user does with each item. It keeps a record of its
    // own for each of the pipeline's slots (slotCount()), which an item holds
    // from the moment a worker takes it until the calling thread has taken it.
    class Steps {
    public:
        virtual ~Steps() = default;
        // On a worker: makes item `index`, in slot `slot`.
        virtual Outcome make(std::size_t index, std::size_t slot, Worker& worker) = 0;
        // On a flusher, or on the calling thread when there are none: writes
        // what was made of item `index`, in slot `slot`, to disk. False when
        // that failed.
        virtual bool flush(std::size_t index, std::size_t slot) = 0;
        // On the calling thread, in list order: takes the item. False stops
        // the pipeline there.
        virtual bool take(std::size_t index, std::size_t slot, Outcome outcome) = 0;
        // On the calling thread, once, when a worker first asks for it
        // (Worker::awaitCallersTask): work that only that thread may do.
        virtual void callersTask() = 0;
    };

    struct Options {
        unsigned workers = 1;
        unsigned flushers = 0;
        // Bytes the workers' buffers may take together.
        std::size_t budget = std::numeric_limits<std::size_t>::max();
        // Buffers each worker keeps.
        std::size_t buffersPerWorker = 1;
    };

    // A worker's side of the pipeline, for the item it makes.
    class Worker {
    public:
        // One of the worker's buffers, kept from item to item.
        std::vector<std::uint8_t>& buffer(std::size_t which) { return buffers_[which]; }

        // Lets buffer `which` take `bytes` without growing. A buffer too small
        // is given back first and the room taken from the budget; while other
        // workers hold it, this one waits, unless its item is the one the
        // calling thread waits for. False when the pipeline no longer needs
        // the item.
        bool makeRoom(std::size_t which, std::uint64_t bytes);

        // Counts the buffers in the budget as they are now, after they grew
        // by themselves.
        void settle();

        // Returns once the calling thread has done its task; false when the
        // pipeline no longer needs the item.
        bool awaitCallersTask();

    private:
        friend class OrderedPipeline;
        Worker(OrderedPipeline& pipeline, std::size_t buffers);

        std::size_t capacity() const;

        OrderedPipeline& pipeline_;
        std::vector<std::vector<std::uint8_t>> buffers_;
        std::size_t item_ = 0;
        // What the buffers count for in the budget.
        std::size_t held_ = 0;
    };

    // The slots for those options: each worker's item and as many again
    // ahead, so that an item that takes long does not hold the others up, and
    // one for each flusher.
    static std::size_t slotCount(const Options& options);

    // Starts the threads (at least one worker; fewer than asked when the
    // system refuses more). `steps` must outlive the pipeline.
    OrderedPipeline(std::size_t items, const Options& options, Steps& steps);
    // Stops the threads, which drop what they were doing.
    ~OrderedPipeline();
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    // Takes the items in list order, until the last or one that stops it.
    void run();

private:
    enum class State { Free, Working, Made, Flushing, Ready, Skipped, Failed };
    struct Slot {
        State state = State::Free;
        std::size_t item = 0;
    };

    template <typename Body> void startThreads(unsigned count, Body body);
    void work(Worker& worker);
    void flushMade();
    // The slot of item `index` once it is taken by the calling thread.
    std::size_t awaitItem(std::size_t index);
    void settle(std::size_t slot, State state);
    // The made item of the lowest index that the pipeline still needs.
    Slot* firstMade();
    bool finished(std::size_t index) const;

    const std::size_t items_;
    const std::size_t budget_;
    const bool flushers_;
    Steps& steps_;
    std::vector<Slot> slots_;

    std::mutex mutex_;
    // Each kind of thread waits on its own, so that an item passing from one
    // step to the next wakes only the threads that may take it.
    std::condition_variable callerWake_;
    std::condition_variable workerWake_;
    std::condition_variable flusherWake_;
    // The next item a worker takes.
    std::size_t next_ = 0;
    // Items taken; the calling thread waits for the item of that index.
    std::size_t taken_ = 0;
    // The first item known to have failed.
    std::size_t failedAt_ = std::numeric_limits<std::size_t>::max();
    bool stopping_ = false;
    bool taskAsked_ = false;
    bool taskDone_ = false;
    // Bytes of the budget the workers hold.
    std::size_t used_ = 0;
    // Last, so that the threads start once everything they use exists.
    std::vector<std::thread> threads_;
};

} // namespace vantrel::watch
