/** Each character, with the drive below which it holds. */
const DRIVE_CHARACTERS = { CLEAN: CLEAN_DRIVE, "WARM · EVEN": 0.6, DENSE: 0.8, "AGGRESSIVE · ODD": Infinity };
const TUBE_OPENING_MS = 900;
const TUBE_CLOSING_MS = 1600;

/** When the module was last switched. The oscilloscope's tube opens or closes from that moment. */
const driveTube = { on: /** @type {boolean | undefined} */ (undefined), switchedAtMs: -Infinity };

/** @param {Component} app */
function watchDriveSwitch(app) {
  return app.onRender(() => {
    const { on } = app.state.p.mods.DRIVE;
    if (driveTube.on === !on && app.state.tab === "DRIVE") driveTube.switchedAtMs = performance.now();
    driveTube.on = on;
  });
}

/** @param {Scene} scene */
function driveTubeClasses({ on, nowMs }) {
  const moving = driveTube.on === !on || nowMs - driveTube.switchedAtMs < (on ? TUBE_OPENING_MS : TUBE_CLOSING_MS);
  return classes({ closed: !on, moving });
}

/** The band that is saturated. @param {Scene} scene */
function driveBandText({ p, state }) {
  const tone = DRIVE.tone.read(p) / 100;
  const lowHz = logRange(80, 1000).real(Math.max(tone, 0));
  const highHz = Math.min(logRange(20000, 2500).real(Math.max(-tone, 0)), 0.45 * state.fs);
  return [lowHz, highHz].map((hz) => (hz < 10000 ? commaFmt.hz(hz) : `${point(hz / 1000)} kHz`)).join(" – ");
}

/** @param {Scene} scene */
function describeDrive(scene) {
  const drive = DRIVE.amount.position(scene.p);
  const { latencySamples } = driveFeed.track;
  return {
    title: "PARAMETERS · DRIVE",
    tube: driveTubeClasses(scene),
    facts: readouts({
      BAND: driveBandText(scene),
      COMP: commaFmt.db(driveCompensationDb(drive)),
      LATENCY: `${latencySamples} m · ${comma((1000 * latencySamples) / scene.state.fs, 2)} ms`,
    }),
    knobs: [
      scene.knob(DRIVE.amount, { precise: true, large: true }),
      ...scene.knobs([DRIVE.tone, DRIVE.mix], { precise: true }),
    ],
    screen: {
      title: "TARNOVELA · DRIVE SCOPE",
      flag: { text: scene.on ? nameBelow(DRIVE_CHARACTERS, drive) : "BYPASS", lit: scene.on },
      meters: stageMetersView(driveFeed.track),
    },
  };
}

window.TarnovelaDrive = new CustomPanel({
  module: "DRIVE",
  controls: DRIVE,
  feed: driveFeed,
  describe: describeDrive,
  displays: { scope: drawDriveScope, curve: drawDriveCurve },
  watch: watchDriveSwitch,
});
