// The label map and the distances as the files spx writes: .npy (int32
// labels, float64 distances, C order, version 1.0 header padded to 64 bytes)
// and a 16-bit grayscale PNG of the labels.

function npyFile(descr, values, width, height) {
  let header = `{'descr': '${descr}', 'fortran_order': False, 'shape': (${height}, ${width}), }`;
  header += ' '.repeat((64 - ((10 + header.length + 1) % 64)) % 64) + '\n';
  const prefix = new Uint8Array(10 + header.length);
  prefix.set([0x93, 0x4e, 0x55, 0x4d, 0x50, 0x59, 1, 0, header.length & 0xff, header.length >> 8]);
  for (let i = 0; i < header.length; ++i) prefix[10 + i] = header.charCodeAt(i);
  // Typed arrays hold the platform's byte order, little-endian wherever browsers run.
  return new Blob([prefix, values], { type: 'application/octet-stream' });
}

export const labelsNpy = (labels, width, height) => npyFile('<i4', labels, width, height);
export const distancesNpy = (distances, width, height) => npyFile('<f8', distances, width, height);

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

async function zlib(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Labels 0 to 65535 only, as spx refuses larger ones for PNG; null otherwise.
export async function labelsPng(labels, width, height) {
  for (const label of labels) if (label < 0 || label > 65535) return null;
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header.set([16, 0, 0, 0, 0], 8);  // 16 bits, gray, deflate, adaptive filters, no interlace
  const rows = new Uint8Array(height * (1 + 2 * width));
  const rowView = new DataView(rows.buffer);
  for (let y = 0; y < height; ++y) {
    const at = y * (1 + 2 * width);  // filter byte 0: none
    for (let x = 0; x < width; ++x) rowView.setUint16(at + 1 + 2 * x, labels[y * width + x]);
  }
  const signature = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return new Blob([signature, chunk('IHDR', header), chunk('IDAT', await zlib(rows)), chunk('IEND', new Uint8Array(0))], {
    type: 'image/png',
  });
}
