// The converter on tiny graphs of its own: weights decoded, an NCHW graph turned NHWC, the
// -inf padding rewritten, the graph cut and pruned.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { convert, readWeights, toNhwc, cutBefore, prune } = require('./convert.js');

const DT_FLOAT = 1, DT_INT32 = 3;
const node = (name, op, input = [], attr = {}) => ({ name, op, input, attr });
const dims = (...sizes) => ({ shape: { dim: sizes.map((s) => ({ size: String(s) })) } });
const int32 = (shape, values) => ({ dtype: DT_INT32, shape, values: Int32Array.from(values) });
const float = (shape, values) => ({ dtype: DT_FLOAT, shape, values: Float32Array.from(values) });
const FLOAT_T = { T: { type: 'DT_FLOAT' } };

// A graph's nodes with the constants' weights, the way readWeights hands them over.
function graph(constants, ops) {
  const weights = new Map(Object.entries(constants));
  return { weights, nodes: [...[...weights.keys()].map((k) => node(k, 'Const')), ...ops] };
}
const byName = (nodes) => new Map(nodes.map((n) => [n.name, n]));

test('weights: uint8 by scale and minimum, float16, and plain, across shards; short shards refused', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-convert-test-'));
  try {
    const half = Buffer.alloc(8);
    [0x3c00, 0xc000, 0x3555, 0x0001].forEach((h, k) => half.writeUInt16LE(h, 2 * k));  // 1, -2, ~1/3, 2^-24
    const plain = Buffer.alloc(8);
    plain.writeFloatLE(0.25, 0);
    plain.writeInt32LE(-7, 4);
    const bytes = Buffer.concat([Buffer.from([0, 2, 255]), half, plain]);
    fs.writeFileSync(path.join(dir, 'a.bin'), bytes.subarray(0, 6));
    fs.writeFileSync(path.join(dir, 'b.bin'), bytes.subarray(6));
    const model = {
      weightsManifest: [{
        paths: ['a.bin', 'b.bin'],
        weights: [
          { name: 'q8', shape: [3], dtype: 'float32', quantization: { dtype: 'uint8', scale: 0.5, min: -1 } },
          { name: 'f16', shape: [2, 2], dtype: 'float32', quantization: { dtype: 'float16' } },
          { name: 'f32', shape: [1], dtype: 'float32' },
          { name: 'i32', shape: [], dtype: 'int32' },
        ],
      }],
    };
    const weights = readWeights(path.join(dir, 'model.json'), model);
    assert.deepStrictEqual(Array.from(weights.get('q8').values), [-1, 0, 126.5]);
    const f16 = Array.from(weights.get('f16').values);
    assert.deepStrictEqual([f16[0], f16[1], f16[3]], [1, -2, Math.fround(2 ** -24)]);
    assert.ok(Math.abs(f16[2] - 1 / 3) < 1e-3);
    assert.deepStrictEqual(weights.get('f16').shape, [2, 2]);
    assert.strictEqual(weights.get('f32').values[0], 0.25);
    assert.strictEqual(weights.get('i32').dtype, DT_INT32);
    assert.strictEqual(weights.get('i32').values[0], -7);

    fs.writeFileSync(path.join(dir, 'b.bin'), bytes.subarray(6, bytes.length - 1));  // a shard cut short
    assert.throws(() => readWeights(path.join(dir, 'model.json'), model), /i32: weights end early/);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('an NCHW graph between Transposes is turned NHWC: input, Pad, ConcatV2 and 4-D constants', () => {
  const { weights, nodes } = graph({
    pads: int32([4, 2], [0, 0, 0, 0, 1, 1, 2, 2]),  // N, C, H, W pairs
    toNhwc: int32([4], [0, 2, 3, 1]),
    toNchw: int32([4], [0, 3, 1, 2]),
    filter: float([1, 1, 3, 2], new Array(6).fill(1)),
    axis: int32([], [-2]),  // H, counted from the end
    bias: float([1, 2, 1, 2], [1, 2, 3, 4]),  // C = 2, W = 2
  }, [
    node('input', 'Placeholder', [], { shape: dims(1, 3, 8, 8) }),
    node('pad', 'Pad', ['input', 'pads']),
    node('in', 'Transpose', ['pad', 'toNhwc']),
    node('conv', 'Conv2D', ['in', 'filter']),
    node('out', 'Transpose', ['conv', 'toNchw']),
    node('concat', 'ConcatV2', ['out', 'out:0', 'axis']),
    node('add', 'Add', ['concat', 'bias']),
  ]);
  const out = toNhwc(nodes, weights);
  const n = byName(out);
  assert.ok(!out.some((m) => m.op === 'Transpose'));
  assert.deepStrictEqual(n.get('input').attr.shape, dims(1, 8, 8, 3));
  assert.deepStrictEqual(n.get('conv').input, ['pad', 'filter']);
  assert.deepStrictEqual(Array.from(weights.get(n.get('pad').input[1]).values), [0, 0, 1, 1, 2, 2, 0, 0]);
  assert.deepStrictEqual(n.get('concat').input.slice(0, 2), ['conv', 'conv']);
  assert.deepStrictEqual(Array.from(weights.get(n.get('concat').input[2]).values), [1]);
  const nhwcBias = weights.get(n.get('add').input[1]);
  assert.deepStrictEqual(nhwcBias.shape, [1, 1, 2, 2]);
  assert.deepStrictEqual(Array.from(nhwcBias.values), [1, 3, 2, 4]);
  for (const m of out) for (const i of m.input || []) assert.ok(n.has(i.replace(/:\d+$/, '')), `${m.name} reads ${i}`);

  // An op that names an axis the rewrite does not know stops the conversion.
  const mean = graph({ axes: int32([1], [1]) }, [node('input', 'Placeholder', [], { shape: dims(1, 3, 8, 8) }), node('mean', 'Mean', ['input', 'axes'])]);
  assert.throws(() => toNhwc(mean.nodes, mean.weights), /mean: Mean on an NCHW tensor/);
});

test('a -inf pad before a max-pool becomes a zero pad of the input shifted up, shifted back after the pool', () => {
  const padded = (fill) => graph({ pads: int32([4, 2], [0, 0, 1, 1, 1, 1, 0, 0]), fill: float([], [fill]) }, [
    node('input', 'Placeholder', [], { shape: dims(1, 8, 8, 4) }),
    node('pad', 'PadV2', ['input', 'pads', 'fill'], { T: { type: 'DT_FLOAT' }, Tpaddings: { type: 'DT_INT32' } }),
    node('pool', 'MaxPool', ['pad'], FLOAT_T),
    node('relu', 'Relu', ['pool'], FLOAT_T),
  ]);
  const { weights, nodes } = padded(-Infinity);
  const out = toNhwc(nodes, weights);
  const n = byName(out);
  assert.ok(!out.some((m) => m.op === 'PadV2'));
  const shift = n.get(n.get('pad').input[0]);
  assert.strictEqual(n.get('pad').op, 'Pad');
  assert.strictEqual(shift.op, 'AddV2');
  assert.strictEqual(shift.input[0], 'input');
  const up = weights.get(shift.input[1]).values[0];
  assert.ok(up > 0);
  assert.deepStrictEqual(n.get('pool/pooled').input, ['pad']);
  assert.strictEqual(n.get('pool').op, 'AddV2');
  assert.strictEqual(n.get('pool').input[0], 'pool/pooled');
  assert.strictEqual(weights.get(n.get('pool').input[1]).values[0], -up);
  assert.deepStrictEqual(n.get('relu').input, ['pool']);
  assert.ok(out.indexOf(n.get('pool')) > out.indexOf(n.get('pool/pooled')));

  const zero = padded(0);
  assert.throws(() => toNhwc(zero.nodes, zero.weights), /pad: only a -inf pad before a max-pool/);
});

test('cutting before a named op makes its inputs the heads, and pruning keeps only what they need', () => {
  const { weights, nodes } = graph({ filter: float([1, 1, 4, 4], new Array(16).fill(0.5)), sizes: int32([2], [2, 2]), dim: int32([], [3]), unused: float([1], [9]) }, [
    node('input', 'Placeholder', [], { shape: dims(1, 8, 8, 4) }),
    node('conv', 'Conv2D', ['input', 'filter'], FLOAT_T),
    node('split', 'SplitV', ['conv', 'sizes', 'dim'], FLOAT_T),
    node('sigmoid', 'Sigmoid', ['split:1'], FLOAT_T),
    node('relu', 'Relu', ['input'], FLOAT_T),
    node('split2', 'SplitV', ['relu', 'sizes', 'dim'], FLOAT_T),
    node('side', 'Mul', ['input', 'unused'], FLOAT_T),
  ]);
  const cut = cutBefore(nodes, 'SplitV');
  assert.deepStrictEqual(cut.outputs, ['head_0', 'head_1']);
  const kept = prune(cut.nodes, cut.outputs);
  assert.deepStrictEqual(kept.map((m) => m.name), ['filter', 'input', 'head_0', 'head_1']);
  assert.deepStrictEqual(byName(kept).get('head_1').input, ['input']);
  assert.throws(() => cutBefore(nodes, 'Unpack'), /no Unpack to cut before/);
  assert.throws(() => prune(nodes, ['nowhere']), /missing node nowhere/);

  // The same through the whole conversion: the written graph holds the heads and nothing pruned.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vantrel-convert-test-'));
  try {
    const manifest = [...weights].map(([name, w]) => ({ name, shape: w.shape, dtype: w.dtype === DT_INT32 ? 'int32' : 'float32' }));
    const data = Buffer.concat([...weights.values()].map((w) => Buffer.from(w.values.buffer)));
    fs.writeFileSync(path.join(dir, 'model.bin'), data);
    const constNode = (n) => (n.op === 'Const' ? { ...n, attr: { dtype: { type: weights.get(n.name).dtype === DT_INT32 ? 'DT_INT32' : 'DT_FLOAT' }, value: { tensor: {} } } } : n);
    const model = {
      modelTopology: { node: nodes.map(constNode) },
      weightsManifest: [{ paths: ['model.bin'], weights: manifest }],
      signature: { outputs: { 'sigmoid:0': { name: 'sigmoid:0' } } },
    };
    fs.writeFileSync(path.join(dir, 'model.json'), JSON.stringify(model));
    assert.deepStrictEqual(convert(path.join(dir, 'model.json'), path.join(dir, 'out.pb'), 'SplitV'), ['head_0', 'head_1']);
    const pb = fs.readFileSync(path.join(dir, 'out.pb'));
    for (const name of ['head_0', 'head_1', 'filter']) assert.ok(pb.includes(name), name);
    for (const name of ['SplitV', 'sigmoid', 'unused', 'side']) assert.ok(!pb.includes(name), name);
    assert.ok(pb.includes(Buffer.from(weights.get('filter').values.buffer)), 'the filter weights are written');
    assert.ok(!fs.existsSync(path.join(dir, 'out.pb.part')));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
