/*
 * Drives OpenAL with a pair of sources per voice slot, one positional and one fixed at the
 * listener, whose gains together carry the spatial blend. create() opens an output or loopback
 * device, makes a context on it and hands back a ready backend or an error text. From then on the
 * slot hooks copy a voice's settings into its pair, uploading a clip on first use and sharing that
 * buffer between voices. OpenAL calls act on the current context, so the hooks call makeCurrent()
 * before they touch a source. update() only collects errors; in loopback mode the sound advances
 * as renderSlice() asks for frames.
 */
#include "platform/audio/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
// OpenAL Soft's extensions: the loopback device for offline rendering and the output limiter.
// The browser's OpenAL has neither (nor the header); it plays to the page's audio output only.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
// Says only that the extension header was there at build time; the extensions themselves are still
// queried at run time before use.
#define FW_OPENAL_SOFT 1
#else
#define AL_FORMAT_MONO_FLOAT32 0x10010
#endif

#include <algorithm>

#include "platform/core/log.h"

namespace fw {
namespace {

// The context made current last by any instance; saves a call per operation.
const void* g_current = nullptr;

ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }

std::string alErrorText(ALenum e) {
  switch (e) {
    case AL_INVALID_NAME: return "AL_INVALID_NAME";
    case AL_INVALID_ENUM: return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE: return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION: return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY: return "AL_OUT_OF_MEMORY";
    default: return "AL error " + std::to_string(e);
  }
}

// Reading the error also clears it on the device, so call this once per failure.
std::string alcErrorText(ALCdevice* d) {
  ALCenum e = alcGetError(d);
  switch (e) {
    case ALC_NO_ERROR: return "no error code";
    case ALC_INVALID_DEVICE: return "ALC_INVALID_DEVICE";
    case ALC_INVALID_CONTEXT: return "ALC_INVALID_CONTEXT";
    case ALC_INVALID_ENUM: return "ALC_INVALID_ENUM";
    case ALC_INVALID_VALUE: return "ALC_INVALID_VALUE";
    case ALC_OUT_OF_MEMORY: return "ALC_OUT_OF_MEMORY";
    default: return "ALC error " + std::to_string(e);
  }
}

// Both halves of a voice at once. The browser's OpenAL mistakes the ids of its alSource*v calls
// for sources, so there each half gets its own call; its clock stands still while the page's
// code runs, so they still start on the same sample.
void playPair(ALuint ids[2]) {
#ifdef FW_OPENAL_SOFT
  alSourcePlayv(2, ids);
#else
  alSourcePlay(ids[0]);
  alSourcePlay(ids[1]);
#endif
}
void stopPair(ALuint ids[2]) {
#ifdef FW_OPENAL_SOFT
  alSourceStopv(2, ids);
#else
  alSourceStop(ids[0]);
  alSourceStop(ids[1]);
#endif
}

// Left-handed engine space (Z forward) to OpenAL's right-handed space.
void toAL(const glm::vec3& v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  // Positions and the listener's directions must all pass through here, or front and back would
  // disagree. A sound at (0, 0, 5) becomes (0, 0, -5), still ahead of a listener whose forward (0,
  // 0, 1) becomes (0, 0, -1).
  out[2] = -v.z;
}

}  // namespace

// Each handle is stored in the new object as soon as it exists, so an early return lets the
// destructor release just what was opened.
std::unique_ptr<OpenALAudioBackend> OpenALAudioBackend::create(const Options& o, std::string& error) {
  std::unique_ptr<OpenALAudioBackend> b(new OpenALAudioBackend());
  b->mode_ = o.mode;
  b->maxVoices_ = std::max(1, o.maxVoices);
  // Both halves of a voice count as mono sources: 256 voices ask for 512.
  const ALCint sources = b->maxVoices_ * 2;
  ALCdevice* device = nullptr;
  // Key and value pairs; later steps append more, and the closing 0 must come last.
  std::vector<ALCint> attrs = {ALC_FREQUENCY, kAudioSampleRate, ALC_MONO_SOURCES, sources, ALC_STEREO_SOURCES, 1};

  if (o.mode == Mode::Loopback) {
#ifndef FW_OPENAL_SOFT
    error = "OpenAL: this build has no loopback device (OpenAL Soft is needed for offline audio)";
    return nullptr;
#else
    // Asked of the null device, since no loopback device is open yet.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
      error = "OpenAL: the ALC_SOFT_loopback extension is missing (OpenAL Soft is needed for offline audio)";
      return nullptr;
    }
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!device) {
      error = "OpenAL: could not open a loopback device";
      return nullptr;
    }
    b->device_ = device;
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(device, "alcIsRenderFormatSupportedSOFT"));
    b->renderSamples_ = reinterpret_cast<void*>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
    if (!supported || !b->renderSamples_ ||
        !supported(device, kAudioSampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
      error = "OpenAL: the loopback device cannot render 48 kHz stereo float";
      return nullptr;
    }
    // Plain stereo panning, no HRTF: offline output must not depend on the user's setup.
    attrs.insert(attrs.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_HRTF_SOFT, ALC_FALSE});
    b->description_ = "loopback 48000 Hz stereo float";
#endif
  } else {
    device = alcOpenDevice(o.deviceName.empty() ? nullptr : o.deviceName.c_str());
    if (!device) {
      error = "OpenAL: could not open the " +
              (o.deviceName.empty() ? std::string("default output device") : "output device '" + o.deviceName + "'");
      return nullptr;
    }
    b->device_ = device;
    const ALCchar* spec = nullptr;
    if (alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT")) spec = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    if (!spec) spec = alcGetString(device, ALC_DEVICE_SPECIFIER);
    b->description_ = spec ? spec : "unnamed device";
  }
#ifdef FW_OPENAL_SOFT
  // Many overlapping reports can sum past full scale. A device's output never passes the master
  // bus's own limiter, so there OpenAL Soft's limiter is the one that catches them.
  const bool limiter = alcIsExtensionPresent(device, "ALC_SOFT_output_limiter");
  if (limiter) attrs.insert(attrs.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE});
#endif
  attrs.push_back(0);

  ALCcontext* c = alcCreateContext(device, attrs.data());
  if (!c) {
    error = "OpenAL: could not create a context on " + b->description_ + " (" + alcErrorText(device) + ")";
    return nullptr;
  }
  b->context_ = c;
#ifdef FW_OPENAL_SOFT
  // Asking for the limiter is only a request, so the context's real setting is read back.
  ALCint limiting = ALC_FALSE;
  if (limiter) alcGetIntegerv(device, ALC_OUTPUT_LIMITER_SOFT, 1, &limiting);
  if (o.mode == Mode::Device && limiting != ALC_TRUE)
    logWarning("OpenAL: " + b->description_ + " has no output limiter; many loud sounds at once may clip");
#endif
  b->makeCurrent();
  // With rolloff 1 the gain is min / distance, the distance being clamped to min..max first. For
  // min 2 and max 50, a sound 8 away gets 2 / 8 = 0.25, and beyond 50 it stays at 0.04.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(0.0f);  // voices carry no velocity
  b->onListenerChanged();
  if (ALenum e = alGetError(); e != AL_NO_ERROR) {
    error = "OpenAL: setting up the context failed (" + alErrorText(e) + ")";
    return nullptr;
  }
  return b;
}

// The order matters: a buffer cannot be deleted while a source still uses it, the context must not
// be current when destroyed, and the device closes last. It also runs on an object create() gave
// up on, where either handle may be null.
OpenALAudioBackend::~OpenALAudioBackend() {
  if (context_) {
    makeCurrent();
    for (auto& s : sources_) {
      // Slots of destroyed voices hold zeros.
      if (s.s3d == 0) continue;
      ALuint ids[2] = {s.s3d, s.s2d};
      stopPair(ids);
      alDeleteSources(2, ids);
    }
    for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    // Forces the next makeCurrent() of another instance to switch for real, even if a new context
    // gets the old address.
    g_current = nullptr;
    alcDestroyContext(ctx(context_));
  }
  if (device_) alcCloseDevice(dev(device_));
}

// The shortcut holds only while context switches go through here or the destructor; one made
// elsewhere would leave g_current stale.
void OpenALAudioBackend::makeCurrent() const {
  if (g_current == context_) return;
  alcMakeContextCurrent(ctx(context_));
  g_current = context_;
}

// Returns 0 for a missing or empty clip, which detaches the source's buffer. The map is keyed by
// address, and each entry holds its clip, so that address cannot come to mean another clip while
// the entry lives. Entries stay until the destructor.
unsigned OpenALAudioBackend::bufferFor(const SoundClipPtr& clip) {
  if (!clip || clip->frameCount() == 0) return 0;
  auto it = buffers_.find(clip.get());
  if (it != buffers_.end()) return it->second.buffer;
  // An error left by an earlier call is not this upload's.
  drainErrors();
  ALuint buf = 0;
  alGenBuffers(1, &buf);
  // OpenAL positions only mono buffers in space. The size is in bytes: 48000 samples make 96000.
  alBufferData(buf, AL_FORMAT_MONO16, clip->samples.data(),
               static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)), kAudioSampleRate);
  if (ALenum e = alGetError(); e != AL_NO_ERROR) {
    ++errorCount_;
    lastError_ = "uploading clip '" + clip->name + "': " + alErrorText(e);
    // A failed upload is not entered in the map, so setting the clip again retries it.
    alDeleteBuffers(1, &buf);
    return 0;
  }
  buffers_[clip.get()] = Buffer{clip, buf};
  return buf;
}

bool OpenALAudioBackend::onCreateVoice(std::size_t slot) {
  // With 256 voices the limit is 512 sources: at 510 one more pair fits, at 512 the voice is
  // refused.
  if (liveSources_ + 2 > maxVoices_ * 2) return false;
  makeCurrent();
  // Clears any older error, so the check below judges alGenSources alone.
  alGetError();
  ALuint ids[2] = {0, 0};
  alGenSources(2, ids);
  if (alGetError() != AL_NO_ERROR) return false;
  if (slot >= sources_.size()) sources_.resize(slot + 1);
  sources_[slot] = Sources{ids[0], ids[1]};
  liveSources_ += 2;
#ifndef __EMSCRIPTEN__
  // The browser's OpenAL refuses a maximum gain above 1 (and applies none).
  for (ALuint s : ids) alSourcef(s, AL_MAX_GAIN, 4.0f);
#endif
  alSourcei(ids[0], AL_SOURCE_RELATIVE, AL_FALSE);
  alSourcef(ids[0], AL_ROLLOFF_FACTOR, 1.0f);
  // Relative to the listener at the origin and without rolloff, this half stays centred and keeps
  // its gain wherever the listener goes.
  alSourcei(ids[1], AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(ids[1], AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(ids[1], AL_ROLLOFF_FACTOR, 0.0f);
  return true;
}

void OpenALAudioBackend::onDestroyVoice(std::size_t slot) {
  makeCurrent();
  Sources& s = sources_[slot];
  ALuint ids[2] = {s.s3d, s.s2d};
  stopPair(ids);
  alDeleteSources(2, ids);
  // The zeros tell the destructor to skip this slot until it is reused.
  s = Sources{};
  liveSources_ -= 2;
}

// Sends only the settings flagged in `changes`. The global scales are read here too, so a new
// gainScale() or pitchScale() is heard only once the slot is notified with kVolume or kPitch.
void OpenALAudioBackend::onVoiceChanged(std::size_t slot, uint32_t changes) {
  makeCurrent();
  const Sources& s = sources_[slot];
  const Voice& v = voiceAt(slot);
  const VoiceParams& p = v.params;
  // OpenAL refuses a new buffer on a playing source, so the voice has to be stopped before this
  // point.
  if (changes & kClip) {
    ALint buf = static_cast<ALint>(bufferFor(v.clip));
    alSourcei(s.s3d, AL_BUFFER, buf);
    alSourcei(s.s2d, AL_BUFFER, buf);
  }
  if (changes & kPosition) {
    ALfloat pos[3];
    toAL(p.position, pos);
    alSourcefv(s.s3d, AL_POSITION, pos);
  }
  // The blend is part of both gains, so a spatial change must rewrite them. Volume 0.8 with blend
  // 0.75 and gain scale 1 gives 0.6 and 0.2.
  if (changes & (kVolume | kSpatial)) {
    alSourcef(s.s3d, AL_GAIN, p.volume * gainScale() * p.spatialBlend);
    alSourcef(s.s2d, AL_GAIN, p.volume * gainScale() * (1.0f - p.spatialBlend));
  }
  if (changes & kSpatial) {
    alSourcef(s.s3d, AL_REFERENCE_DISTANCE, p.minDistance);
    alSourcef(s.s3d, AL_MAX_DISTANCE, p.maxDistance);
  }
  // Both halves need the same pitch, or they would drift apart in the clip.
  if (changes & kPitch) {
    alSourcef(s.s3d, AL_PITCH, p.pitch * pitchScale());
    alSourcef(s.s2d, AL_PITCH, p.pitch * pitchScale());
  }
  if (changes & kLoop) {
    alSourcei(s.s3d, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    alSourcei(s.s2d, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
  }
}

void OpenALAudioBackend::onPlay(std::size_t slot) {
  makeCurrent();
  ALuint ids[2] = {sources_[slot].s3d, sources_[slot].s2d};
  playPair(ids);  // one call: both halves start on the same sample
}

void OpenALAudioBackend::onStop(std::size_t slot) {
  makeCurrent();
  ALuint ids[2] = {sources_[slot].s3d, sources_[slot].s2d};
  stopPair(ids);
}

// The positional half answers for both, as they share clip, pitch and looping; it plays on even
// when the blend makes it silent. If the query fails, the voice counts as stopped.
bool OpenALAudioBackend::slotPlaying(std::size_t slot) const {
  makeCurrent();
  ALint state = AL_STOPPED;
  alGetSourcei(sources_[slot].s3d, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

double OpenALAudioBackend::slotOffset(std::size_t slot) const {
  makeCurrent();
  ALfloat sec = 0.0f;
  alGetSourcef(sources_[slot].s3d, AL_SEC_OFFSET, &sec);
  return sec;
}

void OpenALAudioBackend::onListenerChanged() {
  makeCurrent();
  const AudioListener& l = listener();
  ALfloat pos[3], orient[6];
  toAL(l.position, pos);
  // OpenAL takes the orientation as six floats, forward first and then up.
  toAL(l.forward, orient);
  toAL(l.up, orient + 3);
  alListenerfv(AL_POSITION, pos);
  alListenerfv(AL_ORIENTATION, orient);
}

// Reads until OpenAL reports no error; the context must already be current.
void OpenALAudioBackend::drainErrors() {
  for (ALenum e = alGetError(); e != AL_NO_ERROR; e = alGetError()) {
    ++errorCount_;
    lastError_ = alErrorText(e);
  }
}

// The frame time is unused: a device plays on by itself, and a loopback moves only when rendered.
void OpenALAudioBackend::update(float) {
  makeCurrent();
  drainErrors();
}

void OpenALAudioBackend::renderSlice(std::size_t frames, float* out) {
#ifdef FW_OPENAL_SOFT
  if (mode_ == Mode::Loopback) {
    makeCurrent();
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_);
    // OpenAL takes a signed count; render very long requests in pieces.
    constexpr std::size_t kMax = 1u << 20;
    for (std::size_t done = 0; done < frames;) {
      // A request for 2,500,000 frames goes out as 1,048,576 twice and then 402,848; the output
      // pointer moves two floats per frame.
      std::size_t n = std::min(kMax, frames - done);
      render(dev(device_), out + done * 2, static_cast<ALCsizei>(n));
      done += n;
    }
    return;
  }
#endif
  // In device mode the sound goes to the device, so the caller gets the base class's silence.
  AudioBackend::renderSlice(frames, out);
}

}  // namespace fw
