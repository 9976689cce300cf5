#include "core/worker_pool.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace vetkar {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned worker = 1; worker < threads; ++worker)
    helpers_.emplace_back([this, worker] { work(worker); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void WorkerPool::run(size_t count,
                     const std::function<void(size_t, unsigned)>& task) {
  if (count == 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = &task;
    count_ = count;
    next_.store(0);
    busy_ = helpers_.size();
    failure_ = nullptr;
    ++round_;
  }
  wake_.notify_all();
  takeTasks(0);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
  task_ = nullptr;
  if (failure_) {
    std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
  }
}

void WorkerPool::work(unsigned worker) {
  size_t seen = 0;
  while (true) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_) return;
      seen = round_;
    }
    takeTasks(worker);
    std::lock_guard<std::mutex> lock(mutex_);
    if (--busy_ == 0) done_.notify_one();
  }
}

void WorkerPool::takeTasks(unsigned worker) {
  while (true) {
    size_t index = next_.fetch_add(1);
    if (index >= count_) return;
    try {
      (*task_)(index, worker);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!failure_ || index < failedIndex_) {
        failure_ = std::current_exception();
        failedIndex_ = index;
      }
    }
  }
}

unsigned loadingThreads() {
  if (std::optional<std::string> value =
          platform::environmentVariable("VETKAR_THREADS")) {
    unsigned threads = 0;
    const char* end = value->data() + value->size();
    auto [stop, error] = std::from_chars(value->data(), end, threads);
    if (error == std::errc() && stop == end && threads >= 1)
      return std::min(threads, 256u);
  }
  return std::clamp(platform::processorCount(), 1u, 16u);
}

}  // namespace vetkar
