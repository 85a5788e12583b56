// What the writers that compress a picture in parts (PNG bands, TIFF
// strips) share: the threads they compress on, how many, and running the
// parts on them so that every thread is joined on every way out; and the
// deflate stream of one part.
#pragma once

#include <zlib.h>

#include <functional>

// A deflate stream, ended however its part's work ends.
struct DeflateStream {
    z_stream z;
    bool open = false;
    ~DeflateStream()
    {
        if (open)
            deflateEnd(&z);
    }
};

// The threads for compressing one picture's parts: FXHOST_THREADS when it is
// set, else the processors, at most 16.
int CodecThreads();

// Runs part(0) to part(count - 1): the first on this thread, each other one
// on a thread of its own while threads can be started (for want of memory
// too), the rest on this thread after the first. Every thread is joined
// before it returns. part must not throw: it may run on a thread of its own.
void RunParts(int count, const std::function<void(int)>& part);
