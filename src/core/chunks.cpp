#include "core/chunks.h"

namespace vetkar {

WorkerPool& sharedPool() {
  // Never freed: its threads wait for work until the process ends, and
  // joining them at exit would be work that nobody sees.
  static WorkerPool* const pool = new WorkerPool(loadingThreads());
  return *pool;
}

}  // namespace vetkar
