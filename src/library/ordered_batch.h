#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace nivarel {

// Runs work(0) … work(count - 1) on `jobs` threads and hands each result to `deliver` on the
// calling thread, in index order. A thread takes the next index only while fewer than
// kAheadPerJob results per thread wait to be delivered, so memory stays the same however many
// items there are. Once `stop` is set no new item is started; the batch ends after the ones
// running.
template <typename Result>
void RunInOrder(std::size_t count, unsigned jobs, const std::function<Result(std::size_t)>& work,
                const std::function<void(std::size_t, Result&&)>& deliver,
                const std::atomic<bool>* stop = nullptr) {
  constexpr std::size_t kAheadPerJob = 4;
  jobs = std::max(1u, jobs);
  const std::size_t window = kAheadPerJob * jobs;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::size_t, Result> done;
  std::size_t next = 0;       // the next index a thread takes
  std::size_t delivered = 0;  // the next index to deliver
  std::size_t started = 0;    // how many indexes were taken before a stop
  bool stopped = false;

  auto worker = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return next >= count || stopped || next < delivered + window; });
      // The flag itself, not only the delivering thread's word: a batch stopped before it began
      // starts nothing.
      if (next >= count || stopped || (stop && stop->load())) return;
      const std::size_t index = next++;
      lock.unlock();
      Result result = work(index);
      lock.lock();
      done.emplace(index, std::move(result));
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(worker);

  std::unique_lock lock(mutex);
  while (delivered < count) {
    if (stop && stop->load() && !stopped) {
      stopped = true;
      started = next;
      changed.notify_all();
    }
    if (stopped && delivered >= started) break;
    if (!changed.wait_for(lock, std::chrono::milliseconds(50),
                          [&] { return done.count(delivered) != 0; })) {
      continue;
    }
    auto item = done.extract(delivered);
    lock.unlock();
    deliver(delivered, std::move(item.mapped()));
    lock.lock();
    ++delivered;
    changed.notify_all();
  }
  stopped = true;
  changed.notify_all();
  lock.unlock();
  for (std::thread& thread : threads) thread.join();
}

}  // namespace nivarel
