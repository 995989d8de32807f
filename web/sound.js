// The game's sound: the engine's mixer (mono samples at its rate) played
// through Web Audio. Browsers let a page sound only after a gesture of the
// player's, so the output starts at the first key or touch. Mute is the
// player's choice and kept for the next visit. The launcher makes no sound:
// its samples are silence.
const mutedKey = "qtv-muted";
const leadSeconds = 0.05;  // queued ahead of the output, against gaps
const mostAheadSeconds = 0.25;  // samples beyond it are dropped, so the sound keeps up with the game

export function createSound(muteButton) {
  let context = null;
  let output = null;
  let next = 0;
  let muted = localStorage.getItem(mutedKey) === "true";

  function showMuted() {
    muteButton.setAttribute("aria-pressed", String(muted));
  }

  function start() {
    if (context !== null) {
      if (context.state === "suspended") context.resume().catch(() => {});
      return;
    }
    try {
      context = new AudioContext({ latencyHint: "interactive" });
    } catch {
      return;  // no audio output: the game plays silent
    }
    output = context.createGain();
    output.connect(context.destination);
  }
  for (const type of ["pointerdown", "keydown"]) document.addEventListener(type, start, { capture: true });

  muteButton.addEventListener("click", () => {
    muted = !muted;
    try {
      localStorage.setItem(mutedKey, String(muted));
    } catch {
      // not kept: the choice holds for this visit
    }
    showMuted();
  });
  showMuted();

  function play(samples, rate) {
    if (muted || context === null || context.state !== "running" || samples.length === 0 || !rate) return;
    const now = context.currentTime;
    if (next < now + leadSeconds) next = now + leadSeconds;
    if (next > now + mostAheadSeconds) return;
    const buffer = context.createBuffer(1, samples.length, rate);
    buffer.copyToChannel(samples, 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(output);
    source.start(next);
    next += samples.length / rate;
  }

  // ci: an engine just started; its sound goes to the output from now on.
  return {
    listen(ci, current) {
      ci.events().onSoundPush((samples) => current() === ci && play(samples, ci.soundFrequency()));
    },
  };
}
