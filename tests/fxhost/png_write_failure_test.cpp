// PNG writing that fails part-way, in-process: the disk fills (the test
// hook FXHOST_TEST_DISK_FULL_AT) at every chunk of the file, or memory runs
// out (malloc, calloc and realloc patched in this program's imports, which
// libpng, zlib and the C++ runtime all call). Each failure is one HostError
// naming the file and the reason; the file holds exactly the bytes that went
// in before a refused write; and every thread and every block the writer
// took is given back, however it failed.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/host_error.h"
#include "iat_patch.h"
#include "image/codecs/metadata/metadata.h"
#include "image/codecs/png_codec.h"
#include "image/image.h"

namespace
{

const char kDiskFull[] = "cannot write 'out.png': the disk is full";
const char kNoMemory[] = "cannot write 'out.png': not enough memory to encode it; nothing written";

// The threads of this process.
int ThreadCount()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry;
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    CloseHandle(snapshot);
    return count;
}

// Redirects this program's malloc, calloc, realloc and free while it lives:
// keeps the blocks taken through them and not yet given back, and makes
// chosen allocations fail. Its own list is a fixed array, as anything it
// allocated would come back through the hooks.
class AllocationWatch
{
  public:
    AllocationWatch()
    {
        InitializeCriticalSection(&s_lock);
        s_thread = GetCurrentThreadId();
        s_live = 0;
        s_overflow = false;
        FailNone();
        s_malloc = (Malloc)Patch("malloc", (void*)&OnMalloc);
        s_calloc = (Calloc)Patch("calloc", (void*)&OnCalloc);
        s_realloc = (Realloc)Patch("realloc", (void*)&OnRealloc);
        s_free = (Free)Patch("free", (void*)&OnFree);
    }
    ~AllocationWatch()
    {
        Patch("malloc", (void*)s_malloc);
        Patch("calloc", (void*)s_calloc);
        Patch("realloc", (void*)s_realloc);
        Patch("free", (void*)s_free);
        DeleteCriticalSection(&s_lock);
    }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // True when every hook found its function and the list had room.
    bool Working() const { return s_malloc && s_calloc && s_realloc && s_free && !s_overflow; }
    // Blocks taken since the watch began and not given back.
    size_t Live() const
    {
        EnterCriticalSection(&s_lock);
        const size_t live = s_live;
        LeaveCriticalSection(&s_lock);
        return live;
    }
    // Allocations asked for since the last Fail call.
    long Asked() const { return s_asked; }
    // No allocation fails.
    void FailNone() { Fail(0, 0, false); }
    // The n-th allocation from now on fails (1-based), and only that one.
    void FailNth(long n) { Fail(n, 0, false); }
    // Every allocation of at least bytes fails; with offThisThread only on
    // threads other than the one that made the watch.
    void FailLarge(size_t bytes, bool offThisThread) { Fail(0, bytes, offThisThread); }

  private:
    typedef void* (*Malloc)(size_t);
    typedef void* (*Calloc)(size_t, size_t);
    typedef void* (*Realloc)(void*, size_t);
    typedef void (*Free)(void*);
    static const size_t kMostBlocks = 1 << 16;

    static void* Patch(const char* function, void* to)
    {
        return PatchImport(GetModuleHandleW(nullptr), "msvcrt.dll", function, to);
    }
    static void Fail(long nth, size_t large, bool offThisThread)
    {
        EnterCriticalSection(&s_lock);
        s_asked = 0;
        s_failNth = nth;
        s_failLarge = large;
        s_offThisThread = offThisThread;
        LeaveCriticalSection(&s_lock);
    }
    // Counts one allocation of size bytes; true when it is to fail.
    static bool Refuses(size_t size)
    {
        ++s_asked;
        if (s_failNth)
            return s_asked == s_failNth;
        return s_failLarge && size >= s_failLarge &&
               (!s_offThisThread || GetCurrentThreadId() != s_thread);
    }
    static void Keep(void* block)
    {
        if (s_live == kMostBlocks)
            s_overflow = true;
        else
            s_blocks[s_live++] = block;
    }
    // A block taken before the watch began is not in the list.
    static void Forget(void* block)
    {
        for (size_t i = 0; i < s_live; ++i)
            if (s_blocks[i] == block) {
                s_blocks[i] = s_blocks[--s_live];
                return;
            }
    }

    static void* OnMalloc(size_t size)
    {
        EnterCriticalSection(&s_lock);
        void* block = Refuses(size) ? nullptr : s_malloc(size);
        if (block)
            Keep(block);
        LeaveCriticalSection(&s_lock);
        return block;
    }
    static void* OnCalloc(size_t count, size_t size)
    {
        EnterCriticalSection(&s_lock);
        void* block = Refuses(count * size) ? nullptr : s_calloc(count, size);
        if (block)
            Keep(block);
        LeaveCriticalSection(&s_lock);
        return block;
    }
    static void* OnRealloc(void* old, size_t size)
    {
        EnterCriticalSection(&s_lock);
        void* block = nullptr;
        if (old && size == 0) {
            Forget(old);
            s_realloc(old, 0);
        } else if (!Refuses(size) && (block = s_realloc(old, size)) != nullptr) {
            if (old)
                Forget(old);
            Keep(block);
        }
        LeaveCriticalSection(&s_lock);
        return block;
    }
    static void OnFree(void* block)
    {
        EnterCriticalSection(&s_lock);
        if (block)
            Forget(block);
        s_free(block);
        LeaveCriticalSection(&s_lock);
    }

    static CRITICAL_SECTION s_lock;
    static DWORD s_thread;
    static void* s_blocks[kMostBlocks];
    static size_t s_live;
    static bool s_overflow;
    static long s_asked;
    static long s_failNth;
    static size_t s_failLarge;
    static bool s_offThisThread;
    static Malloc s_malloc;
    static Calloc s_calloc;
    static Realloc s_realloc;
    static Free s_free;
};

CRITICAL_SECTION AllocationWatch::s_lock;
DWORD AllocationWatch::s_thread;
void* AllocationWatch::s_blocks[kMostBlocks];
size_t AllocationWatch::s_live;
bool AllocationWatch::s_overflow;
long AllocationWatch::s_asked;
long AllocationWatch::s_failNth;
size_t AllocationWatch::s_failLarge;
bool AllocationWatch::s_offThisThread;
AllocationWatch::Malloc AllocationWatch::s_malloc;
AllocationWatch::Calloc AllocationWatch::s_calloc;
AllocationWatch::Realloc AllocationWatch::s_realloc;
AllocationWatch::Free AllocationWatch::s_free;

// Values that do not compress, the same on every run: the pixels of an RGB
// picture take several bands and IDAT chunks.
Image NoiseImage(int width, int height, int channels, bool twoLevels)
{
    Image image = AllocateImage(width, height, channels);
    uint32_t state = 2463534242u;
    for (size_t i = 0; i < image.Bytes(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        image.pixels[i] = twoLevels ? (state & 0x100 ? 255 : 0) : (uint8_t)(state >> 11);
    }
    return image;
}

// Text chunks of every kind before the pixels: tEXt, a zTXt that libpng
// compresses, and an iTXt with its language.
std::shared_ptr<ImageMetadata> Texts()
{
    auto metadata = std::make_shared<ImageMetadata>();
    TextEntry title;
    title.keyword = "Title";
    title.text = "a picture that does not fit";
    TextEntry description;
    description.keyword = "Description";
    for (int i = 0; i < 2000; ++i)
        description.text += "line " + std::to_string(i) + " of a long description\n";
    description.compressed = true;
    TextEntry international;
    international.keyword = "Comment";
    international.text = "\xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82";
    international.international = true;
    international.language = "el";
    metadata->texts = {title, description, international};
    return metadata;
}

// A file to write into, read back after each write.
class ScratchFile
{
  public:
    ScratchFile()
    {
        wchar_t folder[MAX_PATH], name[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, L"fxp", 0, name);
        m_handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    }
    ~ScratchFile() { CloseHandle(m_handle); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // The handle, emptied and at its start.
    HANDLE Empty()
    {
        SetFilePointer(m_handle, 0, nullptr, FILE_BEGIN);
        SetEndOfFile(m_handle);
        return m_handle;
    }
    std::string Bytes() const
    {
        LARGE_INTEGER size;
        GetFileSizeEx(m_handle, &size);
        std::string bytes((size_t)size.QuadPart, '\0');
        SetFilePointer(m_handle, 0, nullptr, FILE_BEGIN);
        DWORD got = 0;
        ReadFile(m_handle, &bytes[0], (DWORD)bytes.size(), &got, nullptr);
        bytes.resize(got);
        return bytes;
    }

  private:
    HANDLE m_handle;
};

// How one write ended, with what it left behind. The message is plain
// characters, so that the outcome itself holds no block.
struct Outcome {
    bool failed = false;
    bool badAlloc = false;
    int exitCode = 0;
    char message[200] = "";
    long blocksLeft = 0; // blocks taken during the write and still held
    int threadsLeft = 0; // threads more than before it
};

Outcome Write(AllocationWatch& watch, HANDLE file, const Image& image)
{
    Outcome outcome;
    const size_t blocks = watch.Live();
    const int threads = ThreadCount();
    try {
        WritePngFile(file, L"out.png", image);
    } catch (const HostError& e) {
        outcome.failed = true;
        outcome.exitCode = e.ExitCode();
        snprintf(outcome.message, sizeof outcome.message, "%s", e.what());
    } catch (const std::bad_alloc&) {
        outcome.failed = outcome.badAlloc = true;
    }
    outcome.blocksLeft = (long)(watch.Live() - blocks);
    outcome.threadsLeft = ThreadCount() - threads;
    return outcome;
}

// Where each chunk of a PNG starts, and where the file ends.
std::vector<size_t> ChunkStarts(const std::string& png)
{
    std::vector<size_t> starts;
    for (size_t at = 8; at + 12 <= png.size();) {
        starts.push_back(at);
        const auto* p = (const uint8_t*)png.data() + at;
        at += 12 + ((size_t)p[0] << 24 | (size_t)p[1] << 16 | (size_t)p[2] << 8 | p[3]);
    }
    starts.push_back(png.size());
    return starts;
}

struct Picture {
    const char* what;
    Image image;
};

// The pictures: RGB in bands on four threads, the writer of fxhost's own
// chunks; 1-bit grey, whose rows libpng packs and compresses itself.
std::vector<Picture> Pictures()
{
    std::vector<Picture> pictures;
    pictures.push_back({"RGB in bands", NoiseImage(800, 600, 3, false)});
    pictures.push_back({"1-bit grey", NoiseImage(640, 480, 1, true)});
    for (Picture& p : pictures)
        p.image.metadata = Texts();
    return pictures;
}

class PngWriteFailure : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        _putenv("FXHOST_THREADS=4");
        ASSERT_TRUE(m_watch.Working());
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"FXHOST_TEST_DISK_FULL_AT", nullptr);
        _putenv("FXHOST_THREADS=");
    }
    // The complete file of the picture, written before any failure; it also
    // takes what the runtime keeps once taken (the threads' records, the
    // unwinder's tables).
    std::string Complete(const Image& image)
    {
        const Outcome outcome = Write(m_watch, m_file.Empty(), image);
        EXPECT_FALSE(outcome.failed) << outcome.message;
        const std::string complete = m_file.Bytes();
        SetEnvironmentVariableW(L"FXHOST_TEST_DISK_FULL_AT", L"0");
        Write(m_watch, m_file.Empty(), image);
        SetEnvironmentVariableW(L"FXHOST_TEST_DISK_FULL_AT", nullptr);
        return complete;
    }

    AllocationWatch m_watch;
    ScratchFile m_file;
};

// The disk fills in the signature, then at the start, in the middle and
// before the last byte of every chunk: the header, each text, each IDAT
// (between two bands, inside one), IEND.
TEST_F(PngWriteFailure, AFullDiskAtAnyChunkIsOneErrorAndTheFileHoldsOnlyTheBytesBeforeIt)
{
    for (const Picture& picture : Pictures()) {
        SCOPED_TRACE(picture.what);
        const std::string complete = Complete(picture.image);
        const std::vector<size_t> starts = ChunkStarts(complete);
        ASSERT_EQ(complete.size(), starts.back());
        std::vector<size_t> rooms = {4};
        for (size_t i = 0; i + 1 < starts.size(); ++i)
            rooms.insert(rooms.end(),
                         {starts[i], (starts[i] + starts[i + 1]) / 2, starts[i + 1] - 1});
        for (size_t room : rooms) {
            SCOPED_TRACE("room for " + std::to_string(room) + " of " +
                         std::to_string(complete.size()) + " bytes");
            SetEnvironmentVariableW(L"FXHOST_TEST_DISK_FULL_AT", std::to_wstring(room).c_str());
            const Outcome outcome = Write(m_watch, m_file.Empty(), picture.image);
            EXPECT_TRUE(outcome.failed);
            // A failure while writing, after the input was read, fails the run.
            EXPECT_EQ(kExitEffectFailed, outcome.exitCode);
            EXPECT_STREQ(kDiskFull, outcome.message);
            EXPECT_TRUE(m_file.Bytes() == complete.substr(0, room));
            EXPECT_EQ(0, outcome.blocksLeft);
            EXPECT_EQ(0, outcome.threadsLeft);
        }
    }
}

// Large allocations refused on the band threads alone, or on every thread:
// the bands' buffers and zlib's and libpng's own compressors.
TEST_F(PngWriteFailure, MemoryRunningOutIsOneErrorAndEveryBlockAndThreadIsGivenBack)
{
    struct Case {
        size_t picture; // in Pictures()
        bool bandThreadsOnly;
    };
    const Case cases[] = {{0, true}, {0, false}, {1, false}};
    const std::vector<Picture> pictures = Pictures();
    for (const Picture& picture : pictures)
        Complete(picture.image);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pictures[c.picture].what) +
                     (c.bandThreadsOnly ? ", on the band threads" : ", on every thread"));
        m_watch.FailLarge(64 * 1024, c.bandThreadsOnly);
        const Outcome outcome = Write(m_watch, m_file.Empty(), pictures[c.picture].image);
        m_watch.FailNone();
        EXPECT_TRUE(outcome.failed);
        EXPECT_EQ(kExitEffectFailed, outcome.exitCode);
        EXPECT_STREQ(kNoMemory, outcome.message);
        EXPECT_EQ(0, outcome.blocksLeft);
        EXPECT_EQ(0, outcome.threadsLeft);
    }
}

// Each allocation of a write failing in turn, the threads' own among them:
// the write fails as out of memory (a HostError, or bad_alloc where the
// message itself could not be made), or it gets round the failure and the
// file is complete; nothing is kept either way.
TEST_F(PngWriteFailure, EveryAllocationFailingInTurnFailsCleanlyOrWritesTheWholeFile)
{
    std::vector<Picture> pictures;
    pictures.push_back({"RGB in two bands", NoiseImage(300, 500, 3, false)});
    pictures.push_back({"1-bit grey", NoiseImage(200, 100, 1, true)});
    for (Picture& picture : pictures) {
        SCOPED_TRACE(picture.what);
        picture.image.metadata = Texts();
        const std::string complete = Complete(picture.image);
        m_watch.FailNone();
        Write(m_watch, m_file.Empty(), picture.image);
        const long allocations = m_watch.Asked();
        ASSERT_GT(allocations, 10);
        for (long n = 1; n <= allocations; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(allocations));
            m_watch.FailNth(n);
            const Outcome outcome = Write(m_watch, m_file.Empty(), picture.image);
            m_watch.FailNone();
            if (!outcome.failed) {
                EXPECT_TRUE(m_file.Bytes() == complete);
            } else if (!outcome.badAlloc) {
                EXPECT_EQ(kExitEffectFailed, outcome.exitCode);
                EXPECT_STREQ(kNoMemory, outcome.message);
            }
            EXPECT_EQ(0, outcome.blocksLeft);
            EXPECT_EQ(0, outcome.threadsLeft);
        }
    }
}

} // namespace
