// Compressing the parts of a picture on several threads.
#include "image/codec_threads.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "base/environment.h"

int CodecThreads()
{
    const std::optional<double> asked = EnvironmentNumber(L"FXHOST_THREADS");
    if (asked && *asked >= 1)
        return (int)std::min(*asked, 64.0);
    const unsigned count = std::thread::hardware_concurrency();
    return (int)std::max(1u, std::min(16u, count));
}

namespace
{

// Threads that are joined when the guard goes, on every way out.
struct JoinedThreads {
    std::vector<std::thread> threads;
    ~JoinedThreads()
    {
        for (std::thread& thread : threads)
            thread.join();
    }
};

} // namespace

void RunParts(int count, const std::function<void(int)>& part)
{
    JoinedThreads workers;
    int here = count; // the first part left to this thread
    try {
        workers.threads.reserve(count);
    } catch (const std::bad_alloc&) {
        here = 1;
    }
    for (int i = 1; i < count && here == count; ++i) {
        try {
            workers.threads.emplace_back([&part, i] { part(i); });
        } catch (const std::system_error&) {
            here = i;
        } catch (const std::bad_alloc&) {
            here = i;
        }
    }
    if (count > 0)
        part(0);
    for (int i = here; i < count; ++i)
        part(i);
}
