// The module memory of one call: everything a call allocates is freed when
// it ends, refused or not, so a hundred calls leave the heap as one did.
import { SpxError } from './spx_error.js';

// malloc takes a 32-bit size.
const LARGEST_BLOCK = 0xfffffff8;

export class CallFrame {
  constructor(core, name) {
    this.core = core;
    this.name = name;
    this.blocks = [];
  }

  // A block of at least one 8-byte word, so empty images take the same path.
  allocate(bytes) {
    const pointer = bytes <= LARGEST_BLOCK ? this.core._malloc(Math.max(bytes, 8)) >>> 0 : 0;
    if (pointer === 0)
      throw new SpxError(
        `${this.name}:outOfMemory`,
        `${this.name} ran out of memory: ${bytes} bytes for its data do not fit in the module's 4 GB; try a smaller image`,
      );
    this.blocks.push(pointer);
    return pointer;
  }

  // A copy of `values` in module memory.
  copyIn(values) {
    const pointer = this.allocate(values.byteLength);
    if (values instanceof Float64Array) this.core.HEAPF64.set(values, pointer / 8);
    else this.core.HEAPU8.set(values, pointer);
    return pointer;
  }

  release() {
    for (const pointer of this.blocks) this.core._free(pointer);
    this.blocks.length = 0;
  }
}

export function withFrame(core, name, work) {
  const frame = new CallFrame(core, name);
  try {
    return work(frame);
  } finally {
    frame.release();
  }
}
