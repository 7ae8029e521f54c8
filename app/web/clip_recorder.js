// The page's clip capture: a tap on the capture button offers the last seconds of pictures and
// sound as a WebM download. Where the browser has WebCodecs, the page's own encoder
// (clip_encoder.js) keeps them, from pictures of the canvas taken as each frame is drawn;
// elsewhere the browser's recorder (MediaRecorder) records the canvas. Encoding runs in the
// browser's threads, not in the app's frame loop.
//
// A recorder's file always starts where its recording started, so several recorders run
// staggered: each starts over every PERIOD seconds, PERIOD / COUNT seconds after the one
// before. The one that has run longest has then always run between PERIOD - PERIOD / COUNT and
// PERIOD seconds. A recorder's first pictures and sound come a second after its start on a busy
// machine, and several seconds after it where the page is drawn in software at a frame or two a
// second, so a tap judges the recordings by what they hold: it takes the shortest that holds
// KEEP seconds, and a clip is 10 to 22.5 seconds long.
Module.fwClips = (function () {
  var KEEP = 10, PERIOD = 22.5, COUNT = 3;
  var FPS = 30;
  var TYPES = ["video/webm;codecs=vp8,opus", "video/webm;codecs=vp9,opus", "video/webm"];
  var NO_CLIP = ", so no clip can be made";
  var codecs = Module.fwClipEncoder;

  var stream = null, type = "", withSound = false, started = false;
  var encoder = null, failure = "";  // the page's own encoder; the line saying why clips stopped
  var slots = [];            // one recording each: its recorder, what it gave so far, its start
  var status = null, busy = false, changed = false;

  function say(text, stillBusy) {
    status = text;
    busy = !!stillBusy;
    changed = true;
  }

  function canRecord() {
    return typeof MediaRecorder !== "undefined" && !!Module.canvas && !!Module.canvas.captureStream;
  }

  // Why this browser cannot make clips, or "" when it can (or may: its codecs are asked later).
  function missing() {
    if (codecs.present()) return "";
    if (!canRecord()) return "This browser cannot record video" + NO_CLIP;
    if (!pickType()) return "This browser cannot record WebM video" + NO_CLIP;
    return "";
  }

  function pickType() {
    if (typeof MediaRecorder.isTypeSupported !== "function") return "";
    for (var i = 0; i < TYPES.length; ++i)
      if (MediaRecorder.isTypeSupported(TYPES[i])) return TYPES[i];
    return "";
  }

  // The sound the user hears leaves OpenAL's master gain for the speakers; a second branch from
  // it feeds the clips and changes nothing of what is heard.
  function soundContext() {
    if (typeof AL === "undefined") return null;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx && c.gain) return c;
    }
    return null;
  }

  // Calls `go` once the page's sound runs (a browser starts it with the first touch), so that
  // pictures and sound start together.
  function whenSoundRuns(sound, go) {
    var ac = sound && sound.audioCtx;
    if (!ac || ac.state === "running") return go();
    var once = function () {
      if (ac.state !== "running") return;
      ac.removeEventListener("statechange", once);
      go();
    };
    ac.addEventListener("statechange", once);
  }

  function record(slot) {
    var take = { recorder: null, parts: [], startedAt: 0, waiters: [], failed: "" };
    try {
      take.recorder = new MediaRecorder(stream, { mimeType: type, videoBitsPerSecond: 2500000, audioBitsPerSecond: 128000 });
    } catch (e) {
      take.failed = String(e && e.name || e);
      slot.take = take;
      return;
    }
    take.recorder.ondataavailable = function (e) {
      if (e.data && e.data.size) take.parts.push(e.data);
      var waiters = take.waiters;
      take.waiters = [];
      waiters.forEach(function (w) { w(); });
    };
    take.recorder.onerror = function (e) {
      take.failed = String(e && e.error && e.error.name || "error");
    };
    take.recorder.start();
    take.startedAt = performance.now();
    slot.take = take;
  }

  function startOver(slot) {
    var old = slot.take;
    record(slot);
    if (old && old.recorder && old.recorder.state !== "inactive") old.recorder.stop();
    setTimeout(function () { startOver(slot); }, PERIOD * 1000);
  }

  function begin() {
    if (slots.length) return;
    for (var i = 0; i < COUNT; ++i) {
      var slot = { take: null };
      slots.push(slot);
      record(slot);
      // All start together, so the first seconds are kept at once; their starts then spread out.
      setTimeout(startOver.bind(null, slot), (PERIOD - i * PERIOD / COUNT) * 1000);
    }
  }

  // The browser's recorders on the canvas and the page's sound.
  function startRecorders(sound) {
    type = pickType();
    stream = Module.canvas.captureStream(FPS);
    if (sound) {
      var tap = sound.audioCtx.createMediaStreamDestination();
      sound.gain.connect(tap);
      tap.stream.getAudioTracks().forEach(function (t) { stream.addTrack(t); });
      withSound = true;
    }
    whenSoundRuns(sound, begin);
  }

  function encoderFailed(why) {
    failure = "The browser's encoder failed (" + why + ")" + NO_CLIP;
  }

  function startEncoder(sound) {
    whenSoundRuns(sound, function () {
      try {
        encoder = codecs.create(sound, encoderFailed);
        withSound = encoder.withSound;
      } catch (e) {
        encoderFailed(String(e && e.name || e));
      }
    });
  }

  // Called once the app's sound exists: the page's own encoder where its codecs work, else the
  // browser's recorders.
  function start() {
    if (started || missing()) return;
    started = true;
    var sound = soundContext();
    codecs.supported().then(function (ok) {
      if (ok) startEncoder(sound);
      else if (canRecord() && pickType()) startRecorders(sound);
      else failure = "This browser cannot record WebM video" + NO_CLIP;
    });
  }

  function nextName() {
    var n = 1;
    try {
      n = (parseInt(localStorage.getItem("fireworks-clip-number"), 10) || 0) + 1;
      localStorage.setItem("fireworks-clip-number", String(n));
    } catch (e) {
      n = (Module.fwClipNumber || 0) + 1;
    }
    Module.fwClipNumber = n;
    return "fireworks-clip-" + String(n).padStart(3, "0") + ".webm";
  }

  function offer(blob, name) {
    var url = URL.createObjectURL(blob);
    var a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.style.display = "none";
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  // A tap: with the page's own encoder, its kept seconds; else every recording hands over what it
  // has, and the shortest that holds KEEP seconds by its blocks' times is offered, or, in the
  // first seconds, the longest there is. Returns the line the button shows at once.
  function save() {
    var why = missing();
    if (why) {
      say(why);
      return status;
    }
    if (busy) return "Still saving the last clip…";
    if (failure) {
      say(failure);
      return status;
    }
    if (encoder) return saveEncoded();
    var takes = slots.map(function (s) { return s.take; }).filter(function (t) {
      return t && t.recorder && !t.failed && t.recorder.state === "recording";
    });
    if (!takes.length) {
      var failed = slots.filter(function (s) { return s.take && s.take.failed; })[0];
      say(failed ? "The browser's recorder failed (" + failed.take.failed + ")" + NO_CLIP : "Nothing to save yet");
      return status;
    }
    say("Saving the clip…", true);
    var now = performance.now(), left = takes.length, made = [];
    var done = function () {
      if (--left > 0) return;
      var best = null;
      made.forEach(function (m) {
        if (!best || (m.held >= KEEP ? best.held < KEEP || m.held < best.held : m.held > best.held)) best = m;
      });
      if (!best) {
        say("The browser recorded nothing" + NO_CLIP);
        return;
      }
      var name = nextName();
      offer(new Blob([best.bytes], { type: type.split(";")[0] }), name);
      say("Downloading the clip: " + name + " (" + Math.round(best.seconds) + " s" + (withSound ? "" : ", no sound") + ")");
    };
    takes.forEach(function (t) {
      t.waiters.push(function () {
        var blob = new Blob(t.parts, { type: type.split(";")[0] });
        if (!blob.size) return done();
        blob.arrayBuffer().then(function (bytes) {
          var fixed = withDuration(new Uint8Array(bytes));
          var seconds = fixed.seconds > 0 ? fixed.seconds : (now - t.startedAt) / 1000;
          made.push({ bytes: fixed.bytes, seconds: seconds, held: fixed.seconds > 0 ? fixed.held : seconds });
          done();
        }, done);
      });
      t.recorder.requestData();
    });
    return status;
  }

  // The page's own encoder writes its kept seconds.
  function saveEncoded() {
    say("Saving the clip…", true);
    encoder.save(function (m) {
      if (m.failed) {
        encoderFailed(m.failed);
        say(failure);
      } else if (m.nothing) {
        say("Nothing to save yet");
      } else {
        var name = nextName();
        offer(new Blob([m.clip], { type: "video/webm" }), name);
        say("Downloading the clip: " + name + " (" + Math.round(m.seconds) + " s" + (withSound ? "" : ", no sound") + ")");
      }
    });
    return status;
  }

  // The app has just drawn a frame at `drawnAt` (the page's clock, in ms): the page's own encoder
  // takes a picture of it at its pace, for a clip of w x h.
  function frameDrawn(w, h, drawnAt) {
    if (encoder && !failure && encoder.wantsPicture()) encoder.picture(Module.canvas, w, h, drawnAt);
  }

  // The status line when it changed since the last call, else null.
  function poll() {
    if (!changed) return null;
    changed = false;
    return status;
  }

  // --- WebM: a browser's recorder streams it and leaves its length out, so players cannot show
  // the length or seek. The length is found from the blocks' times and written into Info.
  var ID = { segment: 0x18538067, info: 0x1549a966, cluster: 0x1f43b675, timecode: 0xe7,
             simpleBlock: 0xa3, blockGroup: 0xa0, block: 0xa1, timecodeScale: 0x2ad7b1, duration: 0x4489 };

  // An element's id (with its length marker, as ids are written) or size at p: its value and length.
  function vint(b, p, keepMarker) {
    var first = b[p], len = 1;
    while (len <= 8 && !(first & (0x80 >> (len - 1)))) ++len;
    if (len > 8 || p + len > b.length) return null;
    var v = keepMarker ? first : first & (0xff >> len), unknown = (first & (0xff >> len)) === (0xff >> len);
    for (var i = 1; i < len; ++i) {
      v = v * 256 + b[p + i];
      if (b[p + i] !== 0xff) unknown = false;
    }
    return { value: v, length: len, unknown: !keepMarker && unknown };
  }

  function element(b, p) {
    var id = vint(b, p, true);
    if (!id) return null;
    var size = vint(b, p + id.length, false);
    if (!size) return null;
    var data = p + id.length + size.length;
    return { id: id.value, start: p, sizeAt: p + id.length, data: data,
             end: size.unknown ? -1 : Math.min(b.length, data + size.value) };
  }

  function sizeBytes(n) {
    var out = [0x01];
    for (var i = 6; i >= 0; --i) out.push(Math.floor(n / Math.pow(256, i)) % 256);
    return out;
  }

  // The file with a Duration in its Info, its length in seconds (0 when not found) and the
  // seconds the blocks of each track span at least (a recorder's first pictures may come seconds
  // after its start).
  function withDuration(b) {
    var head = element(b, 0);
    if (!head || head.end < 0) return { bytes: b, seconds: 0 };
    var seg = element(b, head.end);
    if (!seg || seg.id !== ID.segment) return { bytes: b, seconds: 0 };
    var segEnd = seg.end < 0 ? b.length : seg.end;
    var info = null, stated = null, scale = 1000000, last = 0, firsts = {}, p = seg.data;
    while (p < segEnd) {
      var e = element(b, p);
      if (!e) break;
      if (e.id === ID.info && e.end > 0) {
        info = e;
        for (var q = e.data; q < e.end;) {
          var c = element(b, q);
          if (!c || c.end < 0) break;
          if (c.id === ID.duration) stated = c;
          if (c.id === ID.timecodeScale) scale = readUint(b, c.data, c.end);
          q = c.end;
        }
      }
      if (e.id === ID.cluster) {
        var clusterTime = 0, q2 = e.data, cEnd = e.end < 0 ? segEnd : e.end;
        while (q2 < cEnd) {
          var k = element(b, q2);
          if (!k || k.end < 0) break;
          if (k.id === ID.cluster) break;  // a cluster of unknown size ends where the next begins
          if (k.id === ID.timecode) clusterTime = readUint(b, k.data, k.end);
          var blockAt = k.id === ID.simpleBlock ? k.data : k.id === ID.blockGroup ? findChild(b, k, ID.block) : -1;
          if (blockAt >= 0) {
            var track = vint(b, blockAt, false);
            if (track) {
              var rel = (b[blockAt + track.length] << 8 | b[blockAt + track.length + 1]) << 16 >> 16;
              last = Math.max(last, clusterTime + rel);
              if (!(track.value in firsts)) firsts[track.value] = clusterTime + rel;
            }
          }
          q2 = k.end;
        }
        p = q2;
        continue;
      }
      if (e.end < 0) break;
      p = e.end;
    }
    if (!info || last <= 0) return { bytes: b, seconds: 0 };
    // The last frame lasts about a frame; the length counts it.
    var units = last + 1e9 / FPS / scale, seconds = units * scale / 1e9, held = last;
    for (var n in firsts) held = Math.min(held, last - firsts[n]);
    held *= scale / 1e9;
    // A recorder may leave a placeholder length: it is written over where it stands.
    if (stated && (stated.end - stated.data === 4 || stated.end - stated.data === 8)) {
      var view = new DataView(b.buffer, b.byteOffset + stated.data, stated.end - stated.data);
      if (view.byteLength === 4) view.setFloat32(0, units);
      else view.setFloat64(0, units);
      return { bytes: b, seconds: seconds, held: held };
    }
    if (stated) return { bytes: b, seconds: 0 };
    var duration = new Uint8Array(11);
    duration.set([0x44, 0x89, 0x88]);
    new DataView(duration.buffer).setFloat64(3, units);
    var infoHeader = [0x15, 0x49, 0xa9, 0x66].concat(sizeBytes(info.end - info.data + duration.length));
    var parts = [b.subarray(0, info.start), new Uint8Array(infoHeader), b.subarray(info.data, info.end), duration,
                 b.subarray(info.end)];
    var grown = infoHeader.length + duration.length - (info.data - info.start);
    var out = new Uint8Array(b.length + grown), at = 0;
    parts.forEach(function (part) { out.set(part, at); at += part.length; });
    if (seg.end >= 0) {
      // A segment of known size grows by as much: its size is written again, 8 bytes wide.
      if (seg.data - seg.sizeAt !== 8) return { bytes: b, seconds: 0 };
      out.set(sizeBytes(seg.end - seg.data + grown), seg.sizeAt);
    }
    return { bytes: out, seconds: seconds, held: held };
  }

  function findChild(b, e, id) {
    for (var q = e.data; q < e.end;) {
      var c = element(b, q);
      if (!c || c.end < 0) return -1;
      if (c.id === id) return c.data;
      q = c.end;
    }
    return -1;
  }

  function readUint(b, from, to) {
    var v = 0;
    for (var i = from; i < to; ++i) v = v * 256 + b[i];
    return v;
  }

  return { start: start, save: save, poll: poll, busy: function () { return busy; }, frameDrawn: frameDrawn };
})();
