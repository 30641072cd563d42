// An image file as the pixels spx reads from it: decoded by the browser
// without colour management or premultiplied alpha, so that an 8-bit PNG
// gives spx's values exactly; alpha is dropped and a gray file stays one
// channel, as spx keeps it.

// 1 when the file stores one gray channel (PNG colour types 0 and 4, a JPEG
// frame of one component), else 3.
export function storedChannels(bytes) {
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (bytes.length > 25 && png.every((b, i) => bytes[i] === b)) return bytes[25] === 0 || bytes[25] === 4 ? 1 : 3;
  if (bytes.length > 3 && bytes[0] === 0xff && bytes[1] === 0xd8) {
    let at = 2;
    while (at + 9 < bytes.length && bytes[at] === 0xff) {
      const marker = bytes[at + 1];
      const length = (bytes[at + 2] << 8) | bytes[at + 3];
      const isFrame = marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
      if (isFrame) return bytes[at + 9] === 1 ? 1 : 3;
      at += 2 + length;
    }
  }
  return 3;
}

export async function decodeImageFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  let bitmap;
  try {
    bitmap = await createImageBitmap(new Blob([bytes]), { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch {
    throw new Error(`${file.name}: the browser cannot decode this file as an image (corrupt or not an image)`);
  }
  const { width, height } = bitmap;
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  const rgba = context.getImageData(0, 0, width, height).data;
  const channels = storedChannels(bytes);
  let data = rgba;
  if (channels === 1) {
    data = new Uint8Array(width * height);
    for (let p = 0; p < data.length; ++p) data[p] = rgba[4 * p];
  }
  // `image` is what the module gets; `rgba` is for drawing.
  return { name: file.name, width, height, channels, rgba, image: channels === 1 ? { data, width, height, channels } : { data, width, height } };
}
