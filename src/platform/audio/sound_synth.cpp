#include "platform/audio/sound_synth.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/synth_dsp.h"

namespace fw {
namespace {

using synth::Biquad;
using synth::kPi;
using synth::Rng;
constexpr float kRate = static_cast<float>(kAudioSampleRate);

std::size_t toSamples(float seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }

Biquad::Type biquadType(FilterSpec::Type t) {
  switch (t) {
    case FilterSpec::Type::Lowpass: return Biquad::Type::Lowpass;
    case FilterSpec::Type::Highpass: return Biquad::Type::Highpass;
    case FilterSpec::Type::Bandpass: return Biquad::Type::Bandpass;
    case FilterSpec::Type::Peak: return Biquad::Type::Peak;
  }
  return Biquad::Type::Lowpass;
}

// A modulator's value in [-1, 1] per sample.
class Modulator {
 public:
  Modulator(const ModSpec& m, Rng& rng) : spec_(m), noise_(rng, m.rate, kRate), phase_(rng.uniform()) {}
  float next() {
    if (spec_.shape == ModSpec::Shape::Random) return noise_.next();
    float v = std::sin(2.0f * kPi * phase_);
    phase_ += spec_.rate / kRate;
    if (phase_ >= 1.0f) phase_ -= 1.0f;
    return v;
  }

 private:
  const ModSpec& spec_;
  synth::SmoothNoise noise_;
  float phase_;
};

void renderNoise(const LayerSpec& l, std::vector<float>& out, Rng& rng) {
  synth::PinkFilter pink;
  synth::BrownFilter brown;
  for (float& s : out) {
    float w = rng.bipolar();
    switch (l.color) {
      case LayerSpec::NoiseColor::White: s = w; break;
      case LayerSpec::NoiseColor::Pink: s = pink.process(w); break;
      case LayerSpec::NoiseColor::Brown: s = brown.process(w); break;
    }
  }
}

void renderTone(const LayerSpec& l, std::vector<float>& out, Rng& rng) {
  const float layerLen = static_cast<float>(out.size()) / kRate;
  const float f0 = l.freq, f1 = l.freqEnd > 0.0f ? l.freqEnd : l.freq;
  const float sweep = l.sweep > 0.0f ? l.sweep : layerLen;
  const float logRatio = std::log(f1 / f0);
  float norm = 0.0f;
  for (float a : l.harmonics) norm += a;
  norm = norm > 0.0f ? 1.0f / norm : 0.0f;
  Modulator vib(l.vibrato, rng);
  const bool hasVibrato = l.vibrato.active();
  double phase = rng.uniform();  // random start phase: two tone layers of a recipe never start in step
  // The sweep is stepped per sample: a constant ratio (exp), a constant step (linear) or a
  // constant decay of the distance to the end frequency (decay).
  const std::size_t sweepEnd = toSamples(sweep);
  const float expStep = std::exp(logRatio / static_cast<float>(std::max<std::size_t>(1, sweepEnd)));
  const float linStep = (f1 - f0) / static_cast<float>(std::max<std::size_t>(1, sweepEnd));
  const float decayStep = std::exp(-1.0f / (sweep * kRate));
  float swept = f0, excess = f0 - f1;
  for (std::size_t i = 0; i < out.size(); ++i) {
    float f;
    switch (l.curve) {
      case LayerSpec::Sweep::Exp:
      case LayerSpec::Sweep::Linear:
        f = i < sweepEnd ? swept : f1;
        swept = l.curve == LayerSpec::Sweep::Exp ? swept * expStep : swept + linStep;
        break;
      case LayerSpec::Sweep::Decay:
      default:
        f = f1 + excess;
        excess *= decayStep;
        break;
    }
    if (hasVibrato) f *= 1.0f + l.vibrato.depth * vib.next();
    phase += static_cast<double>(f) / kRate;
    phase -= std::floor(phase);
    float p = 2.0f * kPi * static_cast<float>(phase);
    float s = 0.0f;
    for (std::size_t k = 0; k < l.harmonics.size(); ++k) {
      float fk = f * static_cast<float>(k + 1);
      if (fk >= 20000.0f) break;  // keep partials below Nyquist: no aliasing
      s += l.harmonics[k] * std::sin(p * static_cast<float>(k + 1));
    }
    out[i] = s * norm;
  }
}

void renderImpulses(const LayerSpec& l, std::vector<float>& out, Rng& rng) {
  std::fill(out.begin(), out.end(), 0.0f);
  const float len = static_cast<float>(out.size()) / kRate;
  const float r0 = l.rate, r1 = l.rateEnd < 0.0f ? l.rate : l.rateEnd;
  const float rmax = std::max(r0, r1);
  if (rmax <= 0.0f) return;
  // Poisson process with a rate that changes linearly, by thinning a process at the top rate.
  float t = 0.0f;
  for (;;) {
    t += -std::log(1.0f - rng.uniform()) / rmax;
    if (t >= len) break;
    float r = r0 + (r1 - r0) * (t / len);
    if (rng.uniform() * rmax > r) continue;
    float u = rng.uniform();
    float amp = l.ampMin + (l.ampMax - l.ampMin) * std::pow(u, l.ampCurve);
    if (rng.uniform() < 0.5f) amp = -amp;
    float tau = rng.logUniform(l.clickMin, l.clickMax);
    float f = rng.logUniform(l.clickFreqMin, l.clickFreqMax);
    float ph = rng.uniform();
    std::size_t begin = static_cast<std::size_t>(t * kRate);
    std::size_t n = std::min(out.size() - begin, static_cast<std::size_t>(7.0f * tau * kRate) + 2);
    float decay = std::exp(-1.0f / (tau * kRate));
    float e = 1.0f;
    float dphi = f / kRate;
    for (std::size_t i = 0; i < n; ++i) {
      float noise = rng.bipolar();
      float tone = std::sin(2.0f * kPi * ph);
      ph += dphi;
      if (ph >= 1.0f) ph -= 1.0f;
      float onset = i == 0 ? 0.5f : 1.0f;  // one-sample rise: sharp but not a bare step
      out[begin + i] += amp * e * onset * ((1.0f - l.tonal) * noise + l.tonal * tone);
      e *= decay;
    }
  }
}

void renderPulse(const LayerSpec& l, std::vector<float>& out) {
  std::fill(out.begin(), out.end(), 0.0f);
  // An N-wave: a sudden rise to +1, a straight fall to -1 over `width`, a sudden return to 0.
  std::size_t w = std::max<std::size_t>(2, toSamples(l.width));
  for (std::size_t i = 0; i < w && i < out.size(); ++i)
    out[i] = 1.0f - 2.0f * static_cast<float>(i) / static_cast<float>(w - 1);
}

void applyFilters(const LayerSpec& l, std::vector<float>& buf) {
  const float layerLen = static_cast<float>(buf.size()) / kRate;
  for (const FilterSpec& fs : l.filters) {
    Biquad bq;
    const auto type = biquadType(fs.type);
    const bool sweeps = fs.freqEnd > 0.0f && fs.freqEnd != fs.freq;
    const float sweep = fs.sweep > 0.0f ? fs.sweep : layerLen;
    const float logRatio = sweeps ? std::log(fs.freqEnd / fs.freq) : 0.0f;
    bq.set(type, fs.freq, fs.q, fs.gainDb, kRate);
    constexpr std::size_t kBlock = 32;  // coefficient update rate of a sweeping filter
    for (std::size_t i = 0; i < buf.size(); ++i) {
      if (sweeps && i % kBlock == 0) {
        float t = static_cast<float>(i) / kRate;
        bq.set(type, fs.freq * std::exp(logRatio * std::min(t / sweep, 1.0f)), fs.q, fs.gainDb, kRate);
      }
      buf[i] = bq.process(buf[i]);
    }
  }
}

void normalizePeak(std::vector<float>& buf, float target) {
  float peak = 0.0f;
  for (float s : buf) peak = std::max(peak, std::fabs(s));
  if (peak <= 1e-12f) return;
  float g = target / peak;
  for (float& s : buf) s *= g;
}

// The layer envelope, stepped per sample: linear attack, hold, then a multiplicative decay
// towards the sustain level (no exp() per sample), times a linear release over the last seconds.
class Envelope {
 public:
  Envelope(const EnvelopeSpec& e, std::size_t length)
      : attackEnd_(toSamples(e.attack)),
        holdEnd_(attackEnd_ + toSamples(e.hold)),
        releaseStart_(length - std::min(length, toSamples(e.release))),
        length_(length),
        sustain_(e.decay > 0.0f ? e.sustain : 1.0f),
        decayStep_(e.decay > 0.0f ? std::exp(-6.9078f / (e.decay * kRate)) : 1.0f) {}
  float next() {
    float v;
    if (i_ < attackEnd_) {
      v = static_cast<float>(i_) / static_cast<float>(attackEnd_);
    } else if (i_ < holdEnd_) {
      v = 1.0f;
    } else {
      v = sustain_ + (1.0f - sustain_) * excess_;
      excess_ *= decayStep_;
    }
    if (i_ >= releaseStart_) v *= static_cast<float>(length_ - i_) / static_cast<float>(length_ - releaseStart_);
    ++i_;
    return v;
  }

 private:
  std::size_t attackEnd_, holdEnd_, releaseStart_, length_, i_ = 0;
  float sustain_, decayStep_, excess_ = 1.0f;
};

std::vector<float> renderLayer(const LayerSpec& l, std::size_t n, Rng& rng) {
  std::vector<float> buf(n);
  switch (l.kind) {
    case LayerSpec::Kind::Noise: renderNoise(l, buf, rng); break;
    case LayerSpec::Kind::Tone: renderTone(l, buf, rng); break;
    case LayerSpec::Kind::Impulses: renderImpulses(l, buf, rng); break;
    case LayerSpec::Kind::Pulse: renderPulse(l, buf); break;
  }
  applyFilters(l, buf);
  // Each layer is brought to unit peak before its envelope, so a recipe's gains are the layers'
  // relative levels whatever their filters took away.
  normalizePeak(buf, 1.0f);
  Envelope env(l.env, n);
  if (l.am.active()) {
    Modulator mod(l.am, rng);
    for (float& s : buf) s *= l.gain * env.next() * (1.0f - l.am.depth + l.am.depth * (0.5f + 0.5f * mod.next()));
  } else {
    for (float& s : buf) s *= l.gain * env.next();
  }
  return buf;
}

void addEchoes(const SoundRecipe& r, std::vector<float>& mix, Rng& rng) {
  if (r.echoes.empty()) return;
  const std::vector<float> dry = mix;
  for (const EchoSpec& e : r.echoes) {
    // A reflection is a cluster of taps spread over `spread` seconds, not one copy: a copy of a
    // sharp crack would come back as a second crack instead of the slap of a far wall.
    constexpr int kTaps = 5;
    std::size_t delay[kTaps];
    float gain[kTaps], sum = 0.0f;
    for (int k = 0; k < kTaps; ++k) {
      delay[k] = toSamples(e.delay + e.spread * rng.uniform());
      gain[k] = rng.uniform(0.3f, 1.0f);
      sum += gain[k];
    }
    std::vector<float> echo(mix.size(), 0.0f);
    for (int k = 0; k < kTaps; ++k) {
      float g = e.gain * gain[k] / sum;
      for (std::size_t i = delay[k]; i < mix.size(); ++i) echo[i] += g * dry[i - delay[k]];
    }
    // Two cascaded one-poles: air and the far wall take the highs out of a reflection.
    synth::OnePole lp1, lp2;
    lp1.setLowpass(e.lowpass, kRate);
    lp2.setLowpass(e.lowpass, kRate);
    for (std::size_t i = 0; i < mix.size(); ++i) mix[i] += lp2.process(lp1.process(echo[i]));
  }
}

void addReverb(const SoundRecipe& r, std::vector<float>& mix) {
  if (r.reverb.mix <= 0.0f) return;
  synth::Reverb rev(r.reverb.time, r.reverb.damping, r.reverb.size, kRate);
  const std::vector<float> in = mix;
  std::size_t pre = toSamples(r.reverb.predelay);
  // The combs' summed gain is large; 0.25 brings "mix 1" near equal dry and wet loudness.
  for (std::size_t i = 0; i < mix.size(); ++i) {
    float x = i >= pre ? in[i - pre] : 0.0f;
    mix[i] += r.reverb.mix * 0.25f * rev.process(x);
  }
}

void saturate(float drive, std::vector<float>& mix) {
  if (drive <= 0.0f) return;
  normalizePeak(mix, 1.0f);
  float norm = 1.0f / std::tanh(drive);
  for (float& s : mix) s = std::tanh(drive * s) * norm;
}

void removeDc(std::vector<float>& mix) {
  Biquad hp;
  hp.set(Biquad::Type::Highpass, 25.0f, 0.7071f, 0.0f, kRate);
  for (float& s : mix) s = hp.process(s);
}

// Folds the last `xf` samples over the start with an equal-power crossfade and drops them, so
// the clip's end runs into its start as the sound itself would have continued.
void makeLoop(std::vector<float>& mix, std::size_t xf) {
  if (xf == 0 || xf * 2 > mix.size()) return;
  std::size_t len = mix.size() - xf;
  for (std::size_t i = 0; i < xf; ++i) {
    float u = (static_cast<float>(i) + 0.5f) / static_cast<float>(xf);
    float in = std::sin(0.5f * kPi * u), out = std::cos(0.5f * kPi * u);
    mix[i] = mix[i] * in + mix[len + i] * out;
  }
  mix.resize(len);
}

void fade(std::vector<float>& mix, float fadeIn, float fadeOut) {
  std::size_t fi = std::min(toSamples(fadeIn), mix.size());
  for (std::size_t i = 0; i < fi; ++i) mix[i] *= static_cast<float>(i) / static_cast<float>(fi);
  std::size_t fo = std::min(toSamples(fadeOut), mix.size());
  for (std::size_t i = 0; i < fo; ++i) mix[mix.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fo);
}

}  // namespace

uint64_t recipeSeed(const SoundRecipe& recipe, uint64_t baseSeed) {
  uint64_t s = 1469598103934665603ull;
  if (recipe.seed) {
    s = *recipe.seed;
  } else {
    for (unsigned char c : recipe.name) {
      s ^= c;
      s *= 1099511628211ull;
    }
  }
  return s ^ (baseSeed * 0x9e3779b97f4a7c15ull);
}

SoundClip synthesizeClip(const SoundRecipe& r, uint64_t seed) {
  const std::size_t total = std::max<std::size_t>(1, toSamples(r.duration));
  std::vector<float> mix(total, 0.0f);
  for (std::size_t li = 0; li < r.layers.size(); ++li) {
    const LayerSpec& l = r.layers[li];
    std::size_t begin = std::min(toSamples(l.start), total);
    std::size_t n = l.duration > 0.0f ? std::min(toSamples(l.duration), total - begin) : total - begin;
    // A layer that decays to nothing is rendered only until it is 90 dB down (+ 50 ms for filter
    // ringing): most of a report's layers are short, and this keeps load-time synthesis cheap.
    if (l.env.decay > 0.0f && l.env.sustain == 0.0f)
      n = std::min(n, toSamples(l.env.attack + l.env.hold + 1.5f * l.env.decay + 0.05f));
    if (n == 0) continue;
    Rng rng(seed, li + 1);
    std::vector<float> buf = renderLayer(l, n, rng);
    for (std::size_t i = 0; i < n; ++i) mix[begin + i] += buf[i];
  }
  Rng echoRng(seed, 0);
  addEchoes(r, mix, echoRng);
  addReverb(r, mix);
  saturate(r.saturate, mix);
  removeDc(mix);
  if (r.loops()) {
    makeLoop(mix, toSamples(r.loopCrossfade));
  } else {
    fade(mix, r.fadeIn, r.fadeOut);
  }
  normalizePeak(mix, r.peak);

  SoundClip clip;
  clip.name = r.name;
  clip.setSamples(mix);
  clip.loopable = r.loops();
  return clip;
}

}  // namespace fw
