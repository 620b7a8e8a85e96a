// The shapes that the page's scripts share. They are checked by `npm run lint` and never shipped.

interface ModuleState {
  on: boolean;
  /** The positions (0..1) of the main knobs. */
  v: number[];
  /** Whatever else the module keeps. */
  x: Record<string, any>;
}

/** A whole sound. Presets, A/B slots and undo entries all have this shape, and none is ever changed in place. */
interface Sound {
  dose: number;
  doseV: number;
  m: Record<string, number>;
  io: { in: number; mix: number; out: number };
  mods: Record<string, ModuleState>;
  key: { note: string; scale: string };
}

interface Preset {
  name: string;
  p: Sound;
  user?: boolean;
  file?: string;
}

/** The global meters, each 0..1: input and output peak, gain reduction, output rms, width; then the L/R samples. */
interface Levels {
  i: number;
  o: number;
  g: number;
  r: number;
  w: number;
  sc: number[];
}

interface PageState {
  p: Sound;
  on: boolean;
  tab: string;
  preset: number;
  dirty: boolean;
  user: Preset[];
  slot: "A" | "B";
  slots: { A: Sound | null; B: Sound | null };
  undo: Sound[];
  redo: Sound[];
  browser: boolean;
  settings: boolean;
  keyPop: boolean;
  bpm: number;
  fs: number;
  lv: Levels;
  os: string;
  size: number;
  anim: boolean;
  /** Per module, the index of the open sub-view. */
  views: Record<string, number>;
  eqBand: number;
  deEssListen: boolean;
  pianoBypasses: boolean;
  detecting: boolean;
  detectFailedAtMs: number;
  /** The module whose macro knob is under the pointer. */
  hovered: string | null;
}

/** Joins one parameter to the sound. Values are in the parameter's own unit. */
interface Binding {
  id: string;
  kind: "slider" | "toggle" | "choice";
  read(p: Sound): any;
  write(p: Sound, value: any, extra: Partial<PageState>): void;
}

/** Changes a copy of the sound in place. */
type Edit = (p: Sound) => void;

/** A place on a plot: 0..1 from the left, then 0..1 from the bottom. */
type Point = [u: number, v: number];

type Vector = [x: number, y: number, z: number];

/** What the framework puts into the window, and what the scripts offer each other there. */
interface Window {
  __JUCE__?: any;
  Juce?: any;
  TarnovelaBridge: Bridge;
  TarnovelaComp: Panel;
  TarnovelaDrive: Panel;
  TarnovelaMod: Panel;
  TarnovelaTune: Panel;
  TarnovelaDeEss: Panel;
  TarnovelaDouble: Panel;
  TarnovelaFormant: Panel;
  TarnovelaGate: Panel;
  TarnovelaLimiter: Panel;
  TarnovelaPresets: PresetBrowser;
  TarnovelaPoly: HomeClock;
}
