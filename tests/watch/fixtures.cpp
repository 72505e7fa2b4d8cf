// SPDX-License-Identifier: MIT
#include "fixtures.h"

#include "png-writer/png_writer.h"
#include "watch/processing.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>

#include <jpeglib.h>

namespace vantrel::watch::test {

using settings::ProcessingAction;

// The initializers follow the struct's declaration order: temp is built first, so its path exists
// before game, shots and copyTo are derived from it.
GameFolder::GameFolder()
    : game(temp.path() / "UT2004"), shots(game / "ScreenShots"), copyTo(temp.path() / "Copied") {
    fs::create_directories(game / "System");
    // Only the two bytes "MZ" are written, so the executable's name exists under System with no
    // program behind it.
    writeBytes(game / "System" / "UT2004.exe", Bytes{'M', 'Z'});
    // A plain create_directory is enough here because create_directories above already made the
    // game folder.
    fs::create_directory(shots);
    fs::create_directory(copyTo);
}

image::Picture makePicture(int width, int height, unsigned seed) {
    image::Picture picture;
    picture.width = width;
    picture.height = height;
    // The width is cast to size_t before multiplying so that large sizes cannot overflow int.
    picture.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::uint8_t* pixel = picture.rgb.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            *pixel++ = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
            *pixel++ = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
            *pixel++ = static_cast<std::uint8_t>(
                ((static_cast<unsigned>(x / 16 + y / 16) + seed) % 3) * 120);
        }
    }
    return picture;
}

namespace {

// Writes the value little-endian, low byte first.
void put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, unsigned value) {
    // For 0x12345678 this writes 78 56 34 12.
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// manager must stay the first member: libjpeg hands back a pointer to it, and jumpOut casts that
// pointer to the whole struct to reach jump.
struct DecodeError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's error_exit, which would end the process, so a bad stream returns to
// decodeInto's setjmp with 1.
void jumpOut(j_common_ptr info) {
    std::longjmp(reinterpret_cast<DecodeError*>(info->err)->jump, 1);
}

} // namespace

Bytes bmpFile(const image::Picture& picture) {
    // Rows are padded to a multiple of four bytes. For width 97, 291 bytes round up to 292.
    const unsigned rowBytes = (static_cast<unsigned>(picture.width) * 3 + 3) & ~3u;
    const unsigned pixelBytes = rowBytes * static_cast<unsigned>(picture.height);
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    // The 54 bytes are the 14-byte file header plus the 40-byte info header written below.
    put32(out, 54 + pixelBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<unsigned>(picture.width));
    // A positive height marks the rows as stored bottom-up, which is why the loop below starts at
    // the last row.
    put32(out, static_cast<unsigned>(picture.height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, pixelBytes);
    // Horizontal and vertical resolution in pixels per metre, then zero palette colours and zero
    // important colours.
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 3;
    for (int y = picture.height - 1; y >= 0; --y) {
        const std::uint8_t* row = picture.rgb.data() + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            // BMP stores each pixel as blue, green, red, the reverse of the picture's order.
            out.push_back(row[x * 3 + 2]);
            out.push_back(row[x * 3 + 1]);
            out.push_back(row[x * 3]);
        }
        // Zero-fills the row padding: one byte for width 97.
        out.resize(out.size() + rowBytes - static_cast<unsigned>(picture.width) * 3, 0);
    }
    return out;
}

Bytes pngFile(const image::Picture& picture) {
    return tools::encodeRgbPng(picture.width, picture.height, picture.rgb);
}

namespace {

// Only `picture`, which lives in the caller, and `info` change after setjmp,
// so nothing this frame owns is left half-built by the jump.
bool decodeInto(const Bytes& jpeg, image::Picture& picture) {
    jpeg_decompress_struct info{};
    DecodeError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jumpOut;
    // setjmp returns nonzero only after jumpOut's longjmp; destroying then frees whatever
    // jpeg_create_decompress allocated.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // Requesting RGB makes a grayscale JPEG decode to three channels too, matching the picture's
    // layout.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    const std::size_t stride = std::size_t{info.output_width} * 3;
    picture.rgb.resize(stride * info.output_height);
    // jpeg_read_scanlines advances output_scanline, so each pass fills the next row of rgb.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = picture.rgb.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

image::Picture decodeJpeg(const Bytes& jpeg) {
    image::Picture picture;
    // An empty stream is rejected before libjpeg sees it. On a failure, the partly filled picture
    // is dropped for an empty one.
    if (jpeg.empty() || !decodeInto(jpeg, picture)) {
        return {};
    }
    return picture;
}

double meanDifference(const image::Picture& a, const image::Picture& b) {
    // 255 is the largest possible per-value difference, so a size mismatch or an empty picture
    // fails any threshold a caller checks.
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) {
        return 255;
    }
    double total = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        total += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    }
    // For {10,20,30} against {13,20,30}, the result is 3 / 3 = 1.0.
    return total / static_cast<double>(a.rgb.size());
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    // The ignored error_code makes a missing folder yield no names instead of throwing. Sorting
    // removes the directory's own listing order.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string actionName(ProcessingAction action) {
    switch (action) {
    case ProcessingAction::Convert:
        return "Convert";
    case ProcessingAction::ConvertMove:
        return "ConvertMove";
    case ProcessingAction::Move:
        return "Move";
    case ProcessingAction::Disabled:
        return "Disabled";
    }
    // Reached only for a value outside the enum's four named cases.
    return "?";
}

void ScriptedHost::noteThread() const {
    // owner_ is the thread that constructed the host. The flag is atomic because other threads may
    // set it at any time.
    if (std::this_thread::get_id() != owner_) {
        calledFromOtherThread = true;
    }
}

bool ScriptedHost::actionChecked(ProcessingAction tested) const {
    noteThread();
    calls.push_back("checked " + actionName(tested));
    return action == tested;
}

std::string ScriptedHost::utFolder() const {
    noteThread();
    return ut;
}

std::string ScriptedHost::copyScreenshotsFolder() const {
    noteThread();
    return copy;
}

void ScriptedHost::stopTimer() {
    noteThread();
    calls.push_back("stop timer");
}

void ScriptedHost::trayDelete() {
    noteThread();
    calls.push_back("tray delete");
}

void ScriptedHost::showWindow() {
    noteThread();
    calls.push_back("show window");
}

int ScriptedHost::jpgCompression() const {
    noteThread();
    // The index clamps at the last entry. With {50, 75}, successive reads return 50, 75, 75, …
    const std::size_t index =
        std::min(static_cast<std::size_t>(compressionReads), compressions.size() - 1);
    ++compressionReads;
    return compressions[index];
}

bool ScriptedHost::gameWindowExists() {
    noteThread();
    // A script that has run out counts as absent and stays empty.
    const bool present = !windows.empty() && windows.front();
    if (!windows.empty()) {
        windows.pop_front();
    }
    calls.push_back(present ? "window present" : "window absent");
    return present;
}

void ScriptedHost::showRunNote(const std::string& text, const std::string& folder) {
    noteThread();
    notes.emplace_back(text, folder);
}

void ScriptedHost::logEvent(const std::string& event) const {
    noteThread();
    logLines.push_back(event);
}

bool ScriptedHost::gameProcessRuns() {
    noteThread();
    // Same as gameWindowExists, but it records no call.
    const bool present = !processes.empty() && processes.front();
    if (!processes.empty()) {
        processes.pop_front();
    }
    return present;
}

void ScriptedHost::trayModify(TrayIcon icon, const std::string& tip) {
    noteThread();
    // Any icon other than Enabled or Converting is printed as "Disabled".
    const char* name = icon == TrayIcon::Enabled      ? "Enabled"
                       : icon == TrayIcon::Converting ? "Converting"
                                                      : "Disabled";
    calls.push_back(std::string("tray ") + name + ": " + tip);
}

void ScriptedHost::showWarning(const std::string& text) {
    noteThread();
    std::string call = "warning";
    // The flag is read when the warning is raised, so the text shows the cycle's state at that
    // moment.
    if (cycle != nullptr) {
        call += cycle->GameWasRunning ? " (flag set)" : " (flag clear)";
    }
    calls.push_back(call + ": " + text);
}

std::vector<std::string> busyThenIdle(ProcessingAction action) {
    // The tips as users read them.
    return {action == ProcessingAction::Move ? "tray Converting: Moving Screenshots"
                                             : "tray Converting: Converting Screenshots",
            "tray Enabled: Vantrel"};
}

} // namespace vantrel::watch::test
