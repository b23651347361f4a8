// The screenshot judge: the decoder must read every PNG row filter, and a
// blank or nearly one-colour screen must not pass for the game.
import { test } from "node:test";
import assert from "node:assert/strict";
import { deflateSync } from "node:zlib";
import { decodePng, screenIsGame } from "./png_check.mjs";

// Encodes an RGB image, each row with the filter filters[y % filters.length].
function encodePng(width, height, pixel, filters = [0]) {
  const stride = width * 3, img = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) img.set(pixel(x, y), y * stride + x * 3);
  const raw = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++) {
    const f = filters[y % filters.length];
    raw[y * (stride + 1)] = f;
    for (let i = 0; i < stride; i++) {
      const at = (yy, ii) => (yy < 0 || ii < 0 ? 0 : img[yy * stride + ii]);
      const a = at(y, i - 3), b = at(y - 1, i), c = at(y - 1, i - 3);
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      raw[y * (stride + 1) + 1 + i] = (img[y * stride + i] - pred) & 255;
    }
  }
  const chunk = (kind, data) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
    return Buffer.concat([len, Buffer.from(kind, "latin1"), data, Buffer.alloc(4)]);  // CRC is not read
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0); ihdr.writeUInt32BE(height, 4); ihdr[8] = 8; ihdr[9] = 2;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr), chunk("IDAT", deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}

const busy = (x, y) => [(x * 37 + y * 11) & 255, (x * 5 + y * 53) & 255, (x * y * 3) & 255];

test("every row filter decodes to the pixels it encoded", () => {
  for (const filters of [[0], [1], [2], [3], [4], [0, 1, 2, 3, 4]]) {
    const { width, height, pixels } = decodePng(encodePng(9, 7, busy, filters));
    assert.equal(width, 9); assert.equal(height, 7);
    for (let y = 0; y < 7; y++)
      for (let x = 0; x < 9; x++)
        assert.deepEqual([...pixels.subarray((y * 9 + x) * 3, (y * 9 + x) * 3 + 3)], busy(x, y), `filters ${filters} at ${x},${y}`);
  }
});

test("blank and nearly blank screens are not the game; a busy one is", () => {
  const cases = [
    ["black canvas", () => [0, 0, 0], false],
    ["one sky colour", () => [143, 211, 244], false],
    ["sky with a small busy corner", (x, y) => (x < 8 && y < 8 ? busy(x, y) : [143, 211, 244]), false],
    ["two colours in stripes", (x) => (x % 2 ? [255, 0, 0] : [0, 0, 255]), false],
    ["many colours", busy, true],
  ];
  for (const [name, pixel, want] of cases)
    assert.equal(screenIsGame(encodePng(64, 36, pixel, [4])).ok, want, name);
});

test("a file that is not a PNG is refused", () => {
  assert.throws(() => decodePng(Buffer.from("GIF89a not a png at all")), /not a PNG/);
});
