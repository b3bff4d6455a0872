#pragma once
// The part of the AviSynth library's C++ interface that framescope uses, and
// all that it relies on: the library is opened at run time by name, the entry
// point below creates an environment, and the environment, its clips and their
// frames are reached only through these classes. Script errors are thrown as
// AvisynthError.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace avs {

constexpr int interfaceVersion = 5;
constexpr char libraryName[] = "libavisynth.so";
constexpr char createEnvironmentSymbol[] = "CreateScriptEnvironment";

// What the library throws for a script error.
struct AvisynthError
{
    const char *msg;
};

// Pixel layouts of a clip: a colour family, a memory layout and the format bit.
enum PixelType : int {
    PixelRgb = 1 << 0,
    PixelYuv = 1 << 1,
    PixelInterleaved = 1 << 2,
    PixelPlanar = 1 << 3,
    PixelRgb24 = PixelRgb | PixelInterleaved | 1 << 4,
    PixelRgb32 = PixelRgb | PixelInterleaved | 1 << 5,
    PixelYuy2 = PixelYuv | PixelInterleaved | 1 << 6,
    PixelYv12 = PixelYuv | PixelPlanar | 1 << 7,
    PixelYv24 = PixelYuv | PixelPlanar | 1 << 8,
};

struct VideoInfo
{
    int width = 0;
    int height = 0;
    int num_frames = 0;
    int pixel_type = 0;

    bool hasVideo() const { return width != 0; }
    bool isRgb32() const { return (pixel_type & PixelRgb32) == PixelRgb32; }
    bool isRgb() const { return (pixel_type & PixelRgb) != 0; }
    bool isYv12() const { return (pixel_type & PixelYv12) == PixelYv12; }
    bool isYuy2() const { return (pixel_type & PixelYuy2) == PixelYuy2; }
    bool isYuv() const { return (pixel_type & PixelYuv) != 0; }
};

class VideoFrame
{
public:
    virtual ~VideoFrame() = default;
    // The first byte of the plane's rows; RGB rows lie bottom row first.
    virtual const unsigned char *GetReadPtr(int plane = 0) const = 0;
    // Bytes from the start of one row to the start of the next.
    virtual int GetPitch(int plane = 0) const = 0;
};
using PVideoFrame = std::shared_ptr<const VideoFrame>;

class ScriptEnvironment;

class Clip
{
public:
    virtual ~Clip() = default;
    virtual VideoInfo GetVideoInfo() const = 0;
    virtual PVideoFrame GetFrame(int n, ScriptEnvironment *env) = 0;
};
using PClip = std::shared_ptr<Clip>;

// A script value: nothing, a number, a text or a clip.
class Value
{
public:
    Value() = default;
    explicit Value(int number) : m_kind(Kind::Int), m_int(number) {}
    explicit Value(std::string text) : m_kind(Kind::String), m_text(std::move(text)) {}
    explicit Value(PClip clip) : m_kind(clip ? Kind::Clip : Kind::Void), m_clip(std::move(clip)) {}

    bool Defined() const { return m_kind != Kind::Void; }
    bool IsClip() const { return m_kind == Kind::Clip; }
    bool IsString() const { return m_kind == Kind::String; }
    bool IsInt() const { return m_kind == Kind::Int; }
    PClip AsClip() const { return m_clip; }
    const std::string &AsString() const { return m_text; }
    int AsInt() const { return m_int; }

private:
    enum class Kind { Void, Int, String, Clip };
    Kind m_kind = Kind::Void;
    int m_int = 0;
    std::string m_text;
    PClip m_clip;
};

class ScriptEnvironment
{
public:
    // Calls the script function or filter name with args; argNames may be null.
    virtual Value Invoke(const char *name, const std::vector<Value> &args, const char *const *argNames) = 0;
    // Ends the environment; the object is gone afterwards.
    virtual void DeleteScriptEnvironment() = 0;

protected:
    virtual ~ScriptEnvironment() = default;
};

using CreateScriptEnvironmentFunction = ScriptEnvironment *(*)(int version);

} // namespace avs
