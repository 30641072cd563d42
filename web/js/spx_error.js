// A refusal of the module: `code` is the plug-ins' identifier for the kind of
// failure ("pimbrel:range", "korval:size", "fennick:outOfMemory", ...).
export class SpxError extends Error {
  constructor(code, message) {
    super(message);
    this.name = 'SpxError';
    this.code = code;
  }
}
