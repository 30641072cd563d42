import type {
  FennickOptions, FennickResult, KorvalImage, KorvalOptions, KorvalResult, PimbrelImage,
  PimbrelOptions, PimbrelResult,
} from './spx.js';

/** The module's calls answered by a worker running worker.js; refusals reject with SpxError. */
export interface SpxWorker {
  pimbrel(image: PimbrelImage, options?: PimbrelOptions): Promise<PimbrelResult>;
  korval(image: KorvalImage, options?: KorvalOptions): Promise<KorvalResult>;
  fennick(labels: Int32Array, options: FennickOptions): Promise<FennickResult>;
  terminate(): void;
}

export function connectSpxWorker(worker: Worker): SpxWorker;
/** Starts a module worker from the worker.js beside this file and connects it. */
export function startSpxWorker(): SpxWorker;
