// SPDX-License-Identifier: MIT
#pragma once

#include "image/bmp_reader.h"
#include "image/picture.h"
#include "image/picture_source.h"
#include "image/png_reader.h"
#include "platform/file_system.h"
#include "watch/ordered_pipeline.h"

#include <optional>
#include <string>

namespace vantrel::watch {

// Why a file could not be read or decoded, or a target written: the system's
// error code (platform::lastFileError()), or the reader's words.
struct Problem {
    int systemError = 0;
    std::string detail;
};

// The picture of one screenshot file, opened for the encoder the cheapest way
// its kind allows, whatever its name says: the game's BMP files a band of rows
// at a time from the open file, PNG files decoded a band at a time from their
// bytes, and every other kind decoded whole. Either way the encoder is given a
// PictureSource, and the pixels are those the file decodes to.
//
// It uses the worker's buffers, and makes room for them in the run's budget
// before they grow: buffer 0 holds the file's bytes or a band of its rows,
// buffer 1 the decoded rows.
class ScreenshotPicture {
public:
    static constexpr std::size_t kBuffers = 2;

    ScreenshotPicture() = default;
    ScreenshotPicture(const ScreenshotPicture&) = delete;
    ScreenshotPicture& operator=(const ScreenshotPicture&) = delete;

    // Opens the file at `path`, with its stamp as it was opened. False when it
    // cannot be read or decoded, with the reason in `problem`, or when the
    // pipeline no longer needs the item (the reason then says nothing).
    bool open(const std::string& path, platform::FileStamp& stamp, OrderedPipeline::Worker& worker,
              Problem& problem);

    // The picture, until the next open() or close().
    image::PictureSource& source() { return *source_; }

    // Lets go of the file: a file held open cannot be deleted on Windows.
    void close();

    // Why the last band could not be had, once the encoder has failed.
    Problem bandProblem() const;

private:
    // The rows of a BMP file the game saved, read from the open file a band at
    // a time into the buffer, whose capacity takes a whole band.
    class FileBands final : public image::PictureSource {
    public:
        FileBands(platform::ReadableFile& file, const image::BmpRowPlace& place,
                  std::vector<std::uint8_t>& buffer)
            : file_(file), place_(place), buffer_(buffer) {}

        int width() const override { return place_.width; }
        int height() const override { return place_.height; }
        bool bgr() const override { return true; }
        bool band(int first, int count, const std::uint8_t** rows) override;
        // Why the last band could not be had; 0 when all could.
        int readError() const { return readError_; }

    private:
        platform::ReadableFile& file_;
        image::BmpRowPlace place_;
        std::vector<std::uint8_t>& buffer_;
        int readError_ = 0;
    };

    bool openWhole(const std::string& path, platform::FileStamp& stamp,
                   OrderedPipeline::Worker& worker, Problem& problem);

    std::optional<platform::ReadableFile> file_;
    std::optional<FileBands> fileBands_;
    std::optional<image::PngRowBands> pngBands_;
    std::optional<image::RowsInMemory> rows_;
    image::Picture decoded_;
    image::PictureSource* source_ = nullptr;
};

} // namespace vantrel::watch
