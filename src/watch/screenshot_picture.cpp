// SPDX-License-Identifier: MIT
#include "watch/screenshot_picture.h"

#include "image/jpeg_writer.h"
#include "image/screenshot_reader.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace vantrel::watch {

namespace {

// The first bytes of a file, enough for the header of any BMP file the game
// saves.
constexpr std::size_t kHeadBytes = 4096;

bool unreadable(Problem& problem) {
    problem = {platform::lastFileError(), {}};
    return false;
}

} // namespace

bool ScreenshotPicture::FileBands::band(int first, int count, const std::uint8_t** rows) {
    // Rows stored from the bottom up hold a band's rows last one first.
    const auto stored =
        static_cast<std::uint64_t>(place_.topDown ? first : place_.height - first - count);
    const auto last = static_cast<std::uint64_t>(count - 1);
    // The file's last row may lack the padding of the others.
    const std::uint64_t bytes =
        last * place_.stride + std::uint64_t{3} * static_cast<unsigned>(place_.width);
    buffer_.resize(static_cast<std::size_t>(bytes));
    if (!file_.readAt(place_.offset + stored * place_.stride, buffer_)) {
        readError_ = platform::lastFileError();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const auto row = static_cast<std::uint64_t>(place_.topDown ? i : count - 1 - i);
        rows[i] = buffer_.data() + row * place_.stride;
    }
    return true;
}

void ScreenshotPicture::close() {
    source_ = nullptr;
    fileBands_.reset();
    pngBands_.reset();
    rows_.reset();
    file_.reset();
}

bool ScreenshotPicture::open(const std::string& path, platform::FileStamp& stamp,
                             OrderedPipeline::Worker& worker, Problem& problem) {
    close();
    platform::ReadableFile& file = file_.emplace();
    if (!file.open(path, stamp)) {
        return unreadable(problem);
    }
    // The game's own BMP files are read a band of rows at a time, just before
    // the encoder takes them: their pixels pass through the cache once, and
    // no buffer the size of the file is needed.
    std::array<std::uint8_t, kHeadBytes> head{};
    const auto first = std::span(head).first(
        static_cast<std::size_t>(std::min<std::uint64_t>(stamp.size, head.size())));
    image::BmpRowPlace place;
    if (file.readAt(0, first) && image::bmpRowPlace(first, stamp.size, place)) {
        const std::uint64_t rowBytes = std::uint64_t{3} * static_cast<unsigned>(place.width);
        if (!worker.makeRoom(0, (image::kRowsPerBand - 1) * place.stride + rowBytes)) {
            return false;
        }
        source_ = &fileBands_.emplace(file, place, worker.buffer(0));
        return true;
    }
    return openWhole(path, stamp, worker, problem);
}

bool ScreenshotPicture::openWhole(const std::string& path, platform::FileStamp& stamp,
                                  OrderedPipeline::Worker& worker, Problem& problem) {
    file_.reset();
    // Room for the file as it is now, before it is read.
    if (!worker.makeRoom(0, stamp.size + 1)) {
        return false;
    }
    std::vector<std::uint8_t>& bytes = worker.buffer(0);
    if (!platform::readFile(path, bytes, stamp)) {
        return unreadable(problem);
    }
    worker.settle();
    // PNG files are decoded a band at a time, all but interlaced ones, whose
    // rows come in passes over the whole picture.
    if (image::hasPngSignature(bytes)) {
        image::PngRowBands& png = pngBands_.emplace(worker.buffer(1));
        if (!png.open(bytes, &problem.detail)) {
            return false;
        }
        if (png.inBands()) {
            if (!worker.makeRoom(1, png.bufferBytes())) {
                return false;
            }
            source_ = &png;
            return true;
        }
        pngBands_.reset();
    }
    // A BMP file of the game's kind whose header runs past the first bytes
    // read is encoded straight from the file's bytes.
    image::PixelRows rows;
    if (image::screenshotRows(bytes, rows)) {
        source_ = &rows_.emplace(rows);
        return true;
    }
    if (!worker.makeRoom(1, image::decodedSize(bytes))) {
        return false;
    }
    // Decoded into the worker's buffer, so that it counts in the budget and
    // is kept for the next file.
    std::swap(decoded_.rgb, worker.buffer(1));
    const bool decoded = image::readScreenshot(bytes, decoded_, &problem.detail);
    std::swap(decoded_.rgb, worker.buffer(1));
    if (!decoded) {
        return false;
    }
    worker.settle();
    source_ = &rows_.emplace(image::PixelRows{worker.buffer(1).data(),
                                              static_cast<std::ptrdiff_t>(decoded_.width) * 3,
                                              decoded_.width, decoded_.height, false});
    return true;
}

Problem ScreenshotPicture::bandProblem() const {
    if (fileBands_ && fileBands_->readError() != 0) {
        return {fileBands_->readError(), {}};
    }
    if (pngBands_ && !pngBands_->error().empty()) {
        return {0, pngBands_->error()};
    }
    return {};
}

} // namespace vantrel::watch
