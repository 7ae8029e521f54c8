// The page's own clip encoder, where the browser has WebCodecs: right after the app has drawn a
// frame, a VideoFrame is made of the canvas as it is, which stays with the GPU, so the page never
// waits for pixels; a worker reads its pixels back and the video encoder scales them to the
// clip's size, which costs the GPU less than a scaled copy of its own. The sound comes from a
// worklet on OpenAL's master gain. One VP8 encoder and one Opus encoder run in a worker with a
// keyframe every second, which keeps the encoded last seconds; a tap has the worker write them
// as a WebM from the last keyframe at least 10 seconds before the newest picture and sound, so a
// clip holds the last 10 seconds and about a second more at most.
Module.fwClipEncoder = (function () {
  var FPS = 30, MAX_IN_FLIGHT = 2;

  // Whether this browser has everything the encoder needs, short of the codecs themselves.
  function present() {
    return typeof VideoEncoder === "function" && typeof AudioEncoder === "function" &&
           typeof VideoFrame === "function" && typeof AudioData === "function" && typeof Worker === "function" &&
           typeof AudioWorkletNode === "function" && typeof Blob === "function" && typeof URL.createObjectURL === "function";
  }

  // Resolves true when VP8 and Opus encode here.
  function supported() {
    if (!present()) return Promise.resolve(false);
    return Promise.all([
      VideoEncoder.isConfigSupported({ codec: "vp8", width: 360, height: 640, bitrate: 2000000, framerate: FPS }),
      AudioEncoder.isConfigSupported({ codec: "opus", sampleRate: 48000, numberOfChannels: 2, bitrate: 128000 }),
    ]).then(function (r) { return !!(r[0].supported && r[1].supported); }, function () { return false; });
  }

  // Runs in the worklet's scope: the master gain's sound in blocks of BLOCK frames, planar
  // stereo, each with the context's frame number of its first sample, posted to the worker.
  function soundTap() {
    var BLOCK = 1024;
    registerProcessor("fw-clip-sound", class extends AudioWorkletProcessor {
      constructor() {
        super();
        this.out = null;
        this.fill = 0;
        this.first = 0;
        this.block = new Float32Array(2 * BLOCK);
        var self = this;
        this.port.onmessage = function (e) { self.out = e.data.port; };
      }
      process(inputs) {
        if (!this.out) return true;
        var input = inputs[0] || [], n = input.length ? input[0].length : 128;
        if (this.fill === 0) this.first = currentFrame;
        // An input with nothing playing into it has no channels: silence.
        for (var c = 0; c < 2; ++c) {
          var from = input[Math.min(c, input.length - 1)];
          if (from) this.block.set(from.subarray(0, Math.min(n, BLOCK - this.fill)), c * BLOCK + this.fill);
          else this.block.fill(0, c * BLOCK + this.fill, c * BLOCK + this.fill + n);
        }
        this.fill += n;
        if (this.fill >= BLOCK) {
          this.out.postMessage({ frame: this.first, frames: BLOCK, data: this.block }, [this.block.buffer]);
          this.block = new Float32Array(2 * BLOCK);
          this.fill = 0;
        }
        return true;
      }
    });
  }

  // Runs in the worker: the encoders, the kept chunks and the WebM writer.
  function encoderWorker() {
    var KEEP = 10e6, KEY_EVERY = 1e6, MARGIN = 50000, SOUND_AT_MOST = 60e6;  // times in microseconds
    var MAX_QUEUE = 3;  // pictures waiting in the encoder
    var SOUND_WAIT_MS = 2000;
    var video = null, audio = null, size = null, lastKey = -Infinity, failed = "";
    var frames = [], sounds = [];  // encoded chunks, oldest first: {t, key, data}
    var soundStart = 0, rate = 48000, opusHead = null;

    function fail(e) {
      if (failed) return;
      failed = String(e && (e.message || e.name) || e);
      postMessage({ failed: failed });
    }

    function copyOut(chunk) {
      var data = new Uint8Array(chunk.byteLength);
      chunk.copyTo(data);
      return { t: chunk.timestamp, key: chunk.type === "key", data: data, duration: chunk.duration || 0 };
    }

    // Chunks before the last keyframe that is at least KEEP (and a keyframe's spacing, as sound
    // may lag the pictures) older than the newest picture are no longer needed; nor is sound from
    // before the first kept picture.
    function trim() {
      var limit = frames[frames.length - 1].t - KEEP - KEY_EVERY, cut = 0;
      for (var i = 1; i < frames.length && frames[i].t <= limit; ++i)
        if (frames[i].key) cut = i;
      if (cut) frames.splice(0, cut);
      var s = 0;
      while (s < sounds.length && sounds[s].t < frames[0].t) ++s;
      if (s) sounds.splice(0, s);
    }

    function startVideo(w, h) {
      if (video) video.close();
      frames = [];
      lastKey = -Infinity;
      size = { w: w, h: h };
      video = new VideoEncoder({
        output: function (chunk) {
          frames.push(copyOut(chunk));
          trim();
        },
        error: fail,
      });
      video.configure({ codec: "vp8", width: w, height: h, bitrate: 2000000, framerate: 30, latencyMode: "realtime" });
    }

    // Far behind (a starved machine): a picture is left out rather than queued.
    function behind() {
      return failed || (video && video.encodeQueueSize >= MAX_QUEUE);
    }

    // `frame` into the clip of w x h, which the encoder scales it to.
    function encode(frame, w, h) {
      if (behind()) return;
      // A new screen size (the phone turned) starts the pictures over at that size.
      if (!size || size.w !== w || size.h !== h) startVideo(w, h);
      var key = frame.timestamp - lastKey >= KEY_EVERY;
      if (key) lastKey = frame.timestamp;
      video.encode(frame, { keyFrame: key });
    }

    // A picture of the canvas, at the canvas's size, for a clip of m.w x m.h.
    function picture(m) {
      try {
        encode(m.frame, m.w, m.h);
      } finally {
        m.frame.close();
      }
    }

    function sound(m) {
      if (failed) return;
      if (!audio) {
        audio = new AudioEncoder({
          output: function (chunk, meta) {
            if (meta && meta.decoderConfig && meta.decoderConfig.description)
              opusHead = new Uint8Array(meta.decoderConfig.description.slice ? meta.decoderConfig.description.slice(0)
                                                                             : meta.decoderConfig.description.buffer.slice(0));
            sounds.push(copyOut(chunk));
            // Sound is kept from the oldest kept picture on (trim() cuts what is older): where the
            // pictures come seconds behind the sound, their clip still has its sound. Without
            // pictures (a hidden page draws none) it is kept no longer than they would be, and
            // behind pictures that stopped, no longer than SOUND_AT_MOST.
            var limit = frames.length ? Math.max(frames[0].t, chunk.timestamp - SOUND_AT_MOST)
                                      : chunk.timestamp - KEEP - 2 * KEY_EVERY;
            var cut = 0;
            while (cut < sounds.length && sounds[cut].t < limit) ++cut;
            if (cut) sounds.splice(0, cut);
          },
          error: fail,
        });
        audio.configure({ codec: "opus", sampleRate: rate, numberOfChannels: 2, bitrate: 128000 });
      }
      var data = new AudioData({ format: "f32-planar", sampleRate: rate, numberOfFrames: m.frames, numberOfChannels: 2,
                                 timestamp: Math.round(soundStart + m.frame / rate * 1e6), data: m.data });
      audio.encode(data);
      data.close();
    }

    onmessage = function (e) {
      var m = e.data;
      if (m.pictures) {
        m.pictures.onmessage = function (p) { picture(p.data); };
      } else if (m.sound) {
        rate = m.rate;
        soundStart = m.offsetMs * 1000;
        m.sound.onmessage = function (s) { sound(s.data); };
      } else if (m.save) save();
    };

    // The pictures still in the encoder are the newest (on a slow machine, seconds of them): the
    // clip waits for them. An encoder closed meanwhile (the screen turned) has none. The sound
    // encoder is not flushed, as that would pad the sound it goes on with.
    function save() {
      var flushed = video && video.state === "configured" ? video.flush().catch(function () {}) : Promise.resolve();
      flushed.then(function () { untilSoundCaughtUp(Date.now()); });
    }

    // Sound comes a little after the pictures (in the worklet's blocks and the encoder's frames,
    // later on a slow machine): the clip waits for it to reach the newest picture, for at most
    // SOUND_WAIT_MS.
    function untilSoundCaughtUp(since) {
      var last = sounds[sounds.length - 1];
      var behind = audio && last && frames.length && last.t + last.duration < frames[frames.length - 1].t;
      if (behind && Date.now() - since < SOUND_WAIT_MS) return setTimeout(untilSoundCaughtUp, 20, since);
      write();
    }

    function write() {
      if (failed) return postMessage({ failed: failed });
      if (!frames.length) return postMessage({ nothing: true });
      // The clip starts at the last keyframe that leaves KEEP seconds of both pictures and
      // sound, and a little more, as the first sound may come a sound frame after it.
      var end = frames[frames.length - 1].t, from = 0;
      if (sounds.length) end = Math.min(end, sounds[sounds.length - 1].t);
      for (var i = 1; i < frames.length && frames[i].t <= end - KEEP - MARGIN; ++i)
        if (frames[i].key) from = i;
      var clip = webm(frames.slice(from), sounds.slice());
      postMessage({ clip: clip.bytes, seconds: clip.seconds }, [clip.bytes.buffer]);
    }

    // --- WebM (Matroska): EBML elements, each with an 8-byte size where it has children.
    function concat(parts) {
      var n = 0, at = 0;
      parts.forEach(function (p) { n += p.length; });
      var out = new Uint8Array(n);
      parts.forEach(function (p) { out.set(p, at); at += p.length; });
      return out;
    }
    function idBytes(id) {
      var b = [];
      for (; id > 0; id = Math.floor(id / 256)) b.unshift(id % 256);
      return b;
    }
    function el(id, parts) {
      var body = concat(Array.isArray(parts) ? parts : [parts]), size = [0x01];
      for (var i = 6; i >= 0; --i) size.push(Math.floor(body.length / Math.pow(256, i)) % 256);
      return concat([new Uint8Array(idBytes(id).concat(size)), body]);
    }
    function uintEl(id, v, width) {
      var b = [];
      for (var i = 0; i < (width || 1) || v > 0; ++i, v = Math.floor(v / 256)) b.unshift(v % 256);
      return el(id, new Uint8Array(b));
    }
    function floatEl(id, v) {
      var b = new Uint8Array(8);
      new DataView(b.buffer).setFloat64(0, v);
      return el(id, b);
    }
    function textEl(id, s) {
      return el(id, new Uint8Array(s.split("").map(function (c) { return c.charCodeAt(0); })));
    }
    function block(track, rel, key, data) {
      return el(0xa3, [new Uint8Array([0x80 | track, (rel >> 8) & 0xff, rel & 0xff, key ? 0x80 : 0]), data]);
    }

    // OpusHead, where the encoder gave none: stereo, 48 kHz, the usual 312 samples of lead-in.
    function defaultOpusHead() {
      var h = new Uint8Array(19);
      h.set("OpusHead".split("").map(function (c) { return c.charCodeAt(0); }));
      var v = new DataView(h.buffer);
      h[8] = 1;
      h[9] = 2;
      v.setUint16(10, 312, true);
      v.setUint32(12, rate, true);
      return h;
    }

    // The file of the pictures `v` and the sound `s` (times in microseconds), from v[0] on.
    function webm(v, s) {
      var start = v[0].t, frameTime = v.length > 1 ? (v[v.length - 1].t - start) / (v.length - 1) : 1e6 / 30;
      var videoEnd = v[v.length - 1].t + Math.min(frameTime, 1e6 / 30);
      s = s.filter(function (c) { return c.t >= start && c.t < videoEnd; });
      var end = videoEnd;
      if (s.length) end = Math.max(end, s[s.length - 1].t + (s[s.length - 1].duration || 20000));
      var ms = function (t) { return Math.round((t - start) / 1000); };
      var head = opusHead || defaultOpusHead();
      var preSkip = new DataView(head.buffer, head.byteOffset).getUint16(10, true);
      var tracks = [el(0xae, [uintEl(0xd7, 1), uintEl(0x73c5, 1), uintEl(0x83, 1), textEl(0x86, "V_VP8"), uintEl(0x9c, 0),
                              el(0xe0, [uintEl(0xb0, size.w), uintEl(0xba, size.h)])])];
      if (s.length)
        tracks.push(el(0xae, [uintEl(0xd7, 2), uintEl(0x73c5, 2), uintEl(0x83, 2), textEl(0x86, "A_OPUS"), uintEl(0x9c, 0),
                              el(0x63a2, head), uintEl(0x56aa, Math.round(preSkip / 48000 * 1e9)), uintEl(0x56bb, 80000000),
                              el(0xe1, [floatEl(0xb5, rate), uintEl(0x9f, 2)])]));
      // Pictures and sound in time order; a cluster starts at each keyframe, so players seek to one.
      var clusters = [], current = null, cues = [], si = 0;
      function put(track, c) {
        var t = ms(c.t);
        if (!current || (track === 1 && c.key) || t - current.t > 30000) {
          current = { t: t, blocks: [uintEl(0xe7, t)], key: track === 1 && c.key };
          clusters.push(current);
        }
        current.blocks.push(block(track, t - current.t, track === 2 || c.key, c.data));
      }
      v.forEach(function (f) {
        for (; si < s.length && s[si].t < f.t; ++si) put(2, s[si]);
        put(1, f);
      });
      for (; si < s.length; ++si) put(2, s[si]);
      var info = el(0x1549a966, [uintEl(0x2ad7b1, 1000000), textEl(0x4d80, "fireworks"), textEl(0x5741, "fireworks"),
                                 floatEl(0x4489, (end - start) / 1000)]);
      var trackList = el(0x1654ae6b, tracks);
      var bodies = clusters.map(function (c) { return el(0x1f43b675, c.blocks); });
      // Cues come before the clusters, with positions of a fixed width, so their size is known first.
      var keyed = clusters.map(function (c, i) { return c.key ? i : -1; }).filter(function (i) { return i >= 0; });
      var cuePoint = function (i, at) {
        return el(0xbb, [uintEl(0xb3, clusters[i].t, 8), el(0xb7, [uintEl(0xf7, 1), uintEl(0xf1, at, 8)])]);
      };
      var cuesSize = el(0x1c53bb6b, keyed.map(function (i) { return cuePoint(i, 0); })).length;
      var at = info.length + trackList.length + cuesSize, positions = [];
      bodies.forEach(function (b) { positions.push(at); at += b.length; });
      var cueList = el(0x1c53bb6b, keyed.map(function (i) { return cuePoint(i, positions[i]); }));
      var header = el(0x1a45dfa3, [uintEl(0x4286, 1), uintEl(0x42f7, 1), uintEl(0x42f2, 4), uintEl(0x42f3, 8),
                                   textEl(0x4282, "webm"), uintEl(0x4287, 4), uintEl(0x4285, 2)]);
      var bytes = concat([header, el(0x18538067, [info, trackList, cueList].concat(bodies))]);
      return { bytes: bytes, seconds: (end - start) / 1e6 };
    }
  }

  // Runs in a worker of its own: each picture of the canvas has its pixels read back here, as a
  // read-back may hold its thread until the GPU has got that far, which in the encoder's worker
  // would hold up the sound. The copies go on to the encoder in the order the pictures came, each
  // through a buffer kept for the next pictures.
  function readerWorker() {
    var spare = [], copied = Promise.resolve(), encoder = null;
    onmessage = function (e) {
      var m = e.data;
      if (m.encoder) {
        encoder = m.encoder;
        return;
      }
      var canvasFrame = m.frame, rect = canvasFrame.visibleRect, length = canvasFrame.allocationSize();
      var buffer = spare.pop();
      if (!buffer || buffer.byteLength < length) buffer = new ArrayBuffer(length);
      var bytes = new Uint8Array(buffer, 0, length), copy = canvasFrame.copyTo(bytes);
      copied = copied.then(function () { return copy; }).then(function (layout) {
        // The new frame copies the pixels, so the buffer is free again at once.
        var frame = new VideoFrame(bytes, { format: canvasFrame.format, codedWidth: rect.width, codedHeight: rect.height,
                                            layout: layout, timestamp: canvasFrame.timestamp });
        encoder.postMessage({ frame: frame, w: m.w, h: m.h }, [frame]);
      }).catch(function (e) {
        postMessage({ failed: String(e && (e.message || e.name) || e) });
      }).then(function () {
        canvasFrame.close();
        spare.push(buffer);
        postMessage({ taken: true });
      });
    };
  }

  function scriptUrl(source) {
    return URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
  }

  // A running encoder on `sound` (OpenAL's context, or null for pictures only). Calls
  // `onFailure(why)` if the browser's encoders fail later.
  function create(sound, onFailure) {
    var worker = new Worker(scriptUrl("(" + encoderWorker.toString() + ")();"));
    var reader = new Worker(scriptUrl("(" + readerWorker.toString() + ")();"));
    var pictures = new MessageChannel();
    worker.postMessage({ pictures: pictures.port1 }, [pictures.port1]);
    reader.postMessage({ encoder: pictures.port2 }, [pictures.port2]);
    var next = 0, waiting = null, inFlight = 0;
    reader.onmessage = function (e) {
      if (e.data.taken) --inFlight;
      else onFailure(e.data.failed);
    };
    reader.onerror = function (e) { onFailure(String(e.message || "error")); };
    worker.onmessage = function (e) {
      var m = e.data;
      if (m.failed && !waiting) onFailure(m.failed);
      if (!waiting) return;
      var done = waiting;
      waiting = null;
      done(m);
    };
    worker.onerror = function (e) { onFailure(String(e.message || "error")); };
    var withSound = false;
    if (sound) {
      var ac = sound.audioCtx;
      withSound = true;
      ac.audioWorklet.addModule(scriptUrl("(" + soundTap.toString() + ")();")).then(function () {
        var tap = new AudioWorkletNode(ac, "fw-clip-sound", { numberOfInputs: 1, numberOfOutputs: 0, channelCount: 2,
                                                              channelCountMode: "explicit", channelInterpretation: "speakers" });
        var channel = new MessageChannel();
        // The worklet numbers its frames from the context's start; the page's clock is in ms.
        worker.postMessage({ sound: channel.port1, rate: ac.sampleRate, offsetMs: performance.now() - ac.currentTime * 1000 },
                           [channel.port1]);
        tap.port.postMessage({ port: channel.port2 }, [channel.port2]);
        sound.gain.connect(tap);
      }, function (e) { onFailure(String(e && e.name || e)); });
    }
    return {
      withSound: withSound,
      // At most FPS pictures a second; after a long frame the next is due at once. Where the GPU
      // falls behind (drawing in software), no picture is taken until the reader has read the
      // last ones back: the clip misses a frame rather than the screen, and its pictures stay
      // current rather than queue up for seconds.
      wantsPicture: function () {
        var now = performance.now();
        if (now + 2 < next || inFlight >= MAX_IN_FLIGHT) return false;
        next = Math.max(next + 1000 / FPS, now);
        return true;
      },
      // The canvas as just drawn, at `drawnAt` (the page's clock, in ms), for a clip of w x h.
      // A WebGL canvas keeps its picture until the task that drew it ends, so this is called
      // in that task.
      picture: function (canvas, w, h, drawnAt) {
        var frame;
        try {
          frame = new VideoFrame(canvas, { timestamp: Math.round(drawnAt * 1000) });
        } catch (e) {
          return onFailure(String(e && e.name || e));
        }
        ++inFlight;
        reader.postMessage({ frame: frame, w: w, h: h }, [frame]);
      },
      // Calls `done` with {clip, seconds}, {nothing} or {failed}.
      save: function (done) {
        waiting = done;
        worker.postMessage({ save: true });
      },
    };
  }

  return { present: present, supported: supported, create: create };
})();
