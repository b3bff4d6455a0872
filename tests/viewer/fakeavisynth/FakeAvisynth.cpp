// A stand-in for the AviSynth library, which Debian does not ship: it
// implements the calls framescope makes, on small fixture scripts of
// "key=value" lines instead of real AviSynth scripts.
//
//   width=64 height=48 frames=10   the clip (defaults as shown)
//   pixel=YV12|YUY2|RGB24|RGB32|YV24|none   its pixel type (default YV12)
//   error=<text>       Import throws AvisynthError with that text
//   number=<n>         Import returns the number n instead of a clip
//   fault=import|convert|frame   that call throws something that is no
//                      AvisynthError, as a fault inside the library would
//   fault=ffinfo       FFInfo throws AvisynthError
//
// Any other line is ignored; a script that calls Histogram( gets 256 pixels
// wider, as the level graphs widen the real picture. Frames are RGB32 rows,
// bottom row first, with a pitch wider than the row; a pixel of picture row
// y, column x of frame n has blue x, green y and red 16 n (all mod 256) and
// alpha 0. FAKE_AVISYNTH_NO_ENVIRONMENT=1 makes the entry point return none.

#include "AvisynthInterface.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::atomic<int> liveEnvironments{0};
std::atomic<int> ffinfoCalls{0};
std::atomic<int> highestFrameAsked{-1};
std::string lastImport;
std::string lastError;

[[noreturn]] void fail(const std::string &text)
{
    lastError = text;
    throw avs::AvisynthError{lastError.c_str()};
}

struct Faults
{
    bool convert = false;
    bool frame = false;
    bool ffinfo = false;
};

class FakeFrame : public avs::VideoFrame
{
public:
    FakeFrame(int n, int width, int height) : m_pitch(width * 4 + 36), m_bytes(size_t(m_pitch) * height, 0xEE)
    {
        for (int y = 0; y < height; ++y) {
            unsigned char *row = m_bytes.data() + size_t(height - 1 - y) * m_pitch;
            for (int x = 0; x < width; ++x) {
                row[x * 4 + 0] = static_cast<unsigned char>(x);
                row[x * 4 + 1] = static_cast<unsigned char>(y);
                row[x * 4 + 2] = static_cast<unsigned char>(n * 16);
                row[x * 4 + 3] = 0;
            }
        }
    }
    const unsigned char *GetReadPtr(int) const override { return m_bytes.data(); }
    int GetPitch(int) const override { return m_pitch; }

private:
    int m_pitch;
    std::vector<unsigned char> m_bytes;
};

class FakeClip : public avs::Clip
{
public:
    FakeClip(const avs::VideoInfo &info, const Faults &faults) : m_info(info), m_faults(faults) {}
    avs::VideoInfo GetVideoInfo() const override { return m_info; }
    avs::PVideoFrame GetFrame(int n, avs::ScriptEnvironment *) override
    {
        if (n > highestFrameAsked)
            highestFrameAsked = n;
        if (m_faults.frame)
            throw 42;
        if (n < 0 || n >= m_info.num_frames)
            fail("GetFrame: no frame " + std::to_string(n));
        if (!m_info.isRgb32())
            fail("GetFrame: the stand-in delivers RGB32 frames only");
        return std::make_shared<FakeFrame>(n, m_info.width, m_info.height);
    }
    const Faults &faults() const { return m_faults; }

private:
    avs::VideoInfo m_info;
    Faults m_faults;
};

int pixelTypeNamed(const std::string &name)
{
    if (name == "RGB32")
        return avs::PixelRgb32;
    if (name == "RGB24")
        return avs::PixelRgb24;
    if (name == "YUY2")
        return avs::PixelYuy2;
    if (name == "YV24")
        return avs::PixelYv24;
    if (name == "none")
        return 0;
    return avs::PixelYv12;
}

avs::Value importScript(const std::string &path)
{
    lastImport = path;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        fail("Import: couldn't open \"" + path + "\"");
    std::stringstream all;
    all << file.rdbuf();
    const std::string text = all.str();

    avs::VideoInfo info;
    info.width = 64;
    info.height = 48;
    info.num_frames = 10;
    info.pixel_type = avs::PixelYv12;
    Faults faults;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "width")
            info.width = std::atoi(value.c_str());
        else if (key == "height")
            info.height = std::atoi(value.c_str());
        else if (key == "frames")
            info.num_frames = std::atoi(value.c_str());
        else if (key == "pixel")
            info.pixel_type = pixelTypeNamed(value);
        else if (key == "error")
            fail(value);
        else if (key == "number")
            return avs::Value(std::atoi(value.c_str()));
        else if (key == "fault" && value == "import")
            throw 42;
        else if (key == "fault" && value == "convert")
            faults.convert = true;
        else if (key == "fault" && value == "frame")
            faults.frame = true;
        else if (key == "fault" && value == "ffinfo")
            faults.ffinfo = true;
    }
    if (text.find("Histogram(") != std::string::npos)
        info.width += 256;
    return avs::Value(avs::PClip(std::make_shared<FakeClip>(info, faults)));
}

class FakeEnvironment : public avs::ScriptEnvironment
{
public:
    FakeEnvironment() { ++liveEnvironments; }

    avs::Value Invoke(const char *name, const std::vector<avs::Value> &args, const char *const *) override
    {
        const std::string function = name ? name : "";
        if (function == "VersionString")
            return avs::Value(std::string("AviSynth stand-in 1.0"));
        if (function == "Import") {
            if (args.size() != 1 || !args.front().IsString())
                fail("Import: one text argument expected");
            return importScript(args.front().AsString());
        }
        if (function == "ConvertToRGB32" || function == "FFInfo") {
            if (args.size() != 1 || !args.front().IsClip())
                fail(function + ": one clip argument expected");
            const auto clip = std::static_pointer_cast<FakeClip>(args.front().AsClip());
            if (function == "FFInfo") {
                ++ffinfoCalls;
                if (clip->faults().ffinfo)
                    fail("FFInfo: no index for this clip");
                return args.front();
            }
            if (clip->faults().convert)
                throw 42;
            avs::VideoInfo info = clip->GetVideoInfo();
            info.pixel_type = avs::PixelRgb32;
            return avs::Value(avs::PClip(std::make_shared<FakeClip>(info, clip->faults())));
        }
        fail("Script error: there is no function named \"" + function + "\"");
    }

    void DeleteScriptEnvironment() override { delete this; }

protected:
    ~FakeEnvironment() override { --liveEnvironments; }
};

} // namespace

extern "C" {

avs::ScriptEnvironment *CreateScriptEnvironment(int version)
{
    const char *none = std::getenv("FAKE_AVISYNTH_NO_ENVIRONMENT");
    if (version != avs::interfaceVersion || (none && std::strcmp(none, "1") == 0))
        return nullptr;
    return new FakeEnvironment;
}

// What tests read back.
int fakeAvisynthLiveEnvironments()
{
    return liveEnvironments;
}

int fakeAvisynthFFInfoCalls()
{
    return ffinfoCalls;
}

int fakeAvisynthHighestFrameAsked()
{
    return highestFrameAsked;
}

const char *fakeAvisynthLastImport()
{
    return lastImport.c_str();
}

void fakeAvisynthReset()
{
    ffinfoCalls = 0;
    highestFrameAsked = -1;
    lastImport.clear();
}

} // extern "C"
