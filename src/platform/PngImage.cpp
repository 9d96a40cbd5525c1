#include "platform/PngImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include <png.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace PngImage {
namespace {

struct Source {
    const uchar* data;
    size_t size;
    size_t offset;
};

void readFromSource(png_structp png, png_bytep out, size_t count)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->offset)
        png_error(png, "the picture ends early");
    std::memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

[[noreturn]] void fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignoreWarning(png_structp, png_const_charp) {}

// Only the pixels matter here: every chunk but the header, palette, transparency, data and end is skipped
// unread (text chunks would each be inflated, up to megabytes, hundreds of times over), and what libpng may
// still hold per chunk is capped.
constexpr png_uint_32 MAX_CACHED_CHUNKS = 16;
constexpr png_alloc_size_t MAX_CHUNK_BYTES = 1024 * 1024;

void limitChunks(png_structp png, int maxSide)
{
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_cache_max(png, MAX_CACHED_CHUNKS);
    png_set_chunk_malloc_max(png, MAX_CHUNK_BYTES);
    // A header over the sides allowed is refused by libpng itself.
    png_set_user_limits(png, png_uint_32(std::max(maxSide, 1)), png_uint_32(std::max(maxSide, 1)));
}

// libpng reports errors by a long jump back to the setjmp of these two: neither holds an object with a
// destructor, so nothing is skipped on the way.

// Reads the header and sets the conversion to 8-bit ARGB32 in native order: no gamma correction, as Qt's own
// reader does. False on a damaged header.
bool readHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int type = png_get_color_type(png, info);
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16)
        png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (!(type & PNG_COLOR_MASK_ALPHA) && !transparency)
        png_set_filler(png, 0xff, littleEndian ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    if (littleEndian)
        png_set_bgr(png); // B, G, R, A in memory
    else
        png_set_swap_alpha(png); // A, R, G, B in memory
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return png_get_rowbytes(png, info) == size_t(*width) * 4;
}

// The pixels, then the chunks after them up to the end chunk: a picture without its end is not whole.
bool readPixels(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

struct Task {
    std::function<QImage()> work;
    QPointer<QObject> context;
    std::function<void(const QImage&)> done;
};

// One thread that decodes in turn. At exit it finishes the picture in hand and drops the rest: no one waits.
class Decoder {
public:
    ~Decoder()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(Task task)
    {
        ++m_outstanding;
        ++m_asked;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(task));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { work(); });
        }
        m_wake.notify_all();
    }

    bool busy() const { return m_outstanding > 0; }
    qint64 asked() const { return m_asked; }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            Task task = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            QImage picture = task.work();
            task.work = nullptr;
            lock.lock();
            // The answer goes through the application object, which outlives every context; the context is
            // only looked at on the event loop.
            if (QCoreApplication* app = QCoreApplication::instance()) {
                QMetaObject::invokeMethod(
                    app,
                    [this, context = task.context, done = std::move(task.done), picture = std::move(picture)] {
                        --m_outstanding;
                        if (context)
                            done(picture);
                    },
                    Qt::QueuedConnection);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_queue;
    std::atomic<int> m_outstanding{0};
    std::atomic<qint64> m_asked{0};
    bool m_stopping{false};
    std::thread m_thread; // last: it starts once everything above exists
};

Decoder& decoder()
{
    static Decoder d;
    return d;
}

} // namespace

void decodeLater(std::function<QImage()> work, QObject* context, std::function<void(const QImage&)> done)
{
    decoder().add({std::move(work), context, std::move(done)});
}

bool decoding() { return decoder().busy(); }

qint64 decodesAsked() { return decoder().asked(); }

QImage decode(QByteArrayView bytes, qint64 maxPixelBytes, int maxSide)
{
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return {};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignoreWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {};
    }
    Source source{reinterpret_cast<const uchar*>(bytes.data()), size_t(bytes.size()), 0};
    png_set_read_fn(png, &source, readFromSource);
    limitChunks(png, maxSide);

    QImage picture;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (readHeader(png, info, &width, &height) && width > 0 && height > 0 && width <= png_uint_32(maxSide) &&
        height <= png_uint_32(maxSide) && width <= INT_MAX / 4 && height <= INT_MAX &&
        qint64(width) * qint64(height) * 4 <= maxPixelBytes) {
        picture = QImage(int(width), int(height), QImage::Format_ARGB32);
        if (!picture.isNull()) {
            std::vector<png_bytep> rows(height);
            for (png_uint_32 y = 0; y < height; ++y)
                rows[y] = picture.scanLine(int(y));
            if (!readPixels(png, rows.data()))
                picture = QImage();
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

QImage load(const QString& path, qint64 maxPixelBytes)
{
    QFile file(path);
    // A PNG is smaller than its pixels: a file larger than they may be is none of ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxPixelBytes)
        return {};
    return decode(file.readAll(), maxPixelBytes);
}

} // namespace PngImage
