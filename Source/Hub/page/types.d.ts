/** The answer of `hubInfo`. */
interface HubInfo {
  hubVersion: string;
  pluginVersion: string;
  pluginInstalled: boolean;
  platform: string;
  supportEmail?: string;
}

/** The answer of `hubCheckUpdate`. */
interface UpdateCheck {
  ok: boolean;
  error?: string;
  latest: string;
  notes: string;
  /** In bytes. */
  size: number;
  downloadable: boolean;
  available: boolean;
}

/** The payload of `hubUpdate`. */
interface InstallProgress {
  phase: "download" | "launch" | "error";
  /** From 0 to 1. */
  progress: number;
  message?: string;
}

interface HubState {
  tab: string;
  info: HubInfo | null;
  upd: UpdateCheck | null;
  /** Only for a check that the user asked for. */
  checking: boolean;
  prog: InstallProgress | null;
}

interface NativeAnswers {
  hubWindow: boolean;
  hubInfo: HubInfo;
  hubCheckUpdate: UpdateCheck;
  hubInstallUpdate: boolean;
  hubOpen: boolean;
}

interface Window {
  /** The framework's page library, once it has loaded. */
  Juce?: { getNativeFunction(name: string): (...parameters: unknown[]) => Promise<any> };
  __JUCE__?: {
    initialisationData: { __juce__functions: string[] };
    backend: { addEventListener(name: "hubUpdate", listener: (payload: InstallProgress) => void): void };
  };
}
