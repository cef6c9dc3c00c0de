#!/usr/bin/env python3
"""Converts a BlazeFace ONNX model into the flat weight file of our inference engine.

The network is a stem convolution (5x5, stride 2) followed by blocks of the form
    out = relu(pointwise(depthwise3x3(x)) + residual(x))
where the residual is x itself, x max-pooled 2x2 (stride-2 blocks) with its channels padded by
zeros, or absent; two heads (1x1 convolutions) read block outputs and give, per anchor, one raw
score and 16 regressors.

File layout, little-endian:
    char[8]  "ZOLBLZ1\\0"
    int32    input side the model was trained at, stem output channels
    int32    block count, then per block: in channels, out channels, stride, has residual
    int32    head count, then per head: index of the block it reads, anchors per cell, out channels
    float32  stem weights [5][5][3][out], stem bias [out]
             per block: depthwise [3][3][in], pointwise [in][out], bias [out]
             per head: pointwise [in][out], bias [out]; out channels: the anchors' scores, then
             their regressors (anchor-major), zero-padded
Every channel count is padded to a multiple of 8 with zero weights.

Usage: export_blazeface.py MODEL.onnx OUTPUT.bin
"""
import struct
import sys

import numpy as np
import onnx
from onnx import numpy_helper


def padded(n):
    return (n + 7) // 8 * 8


def pad_axis(a, axis, size):
    widths = [(0, 0)] * a.ndim
    widths[axis] = (0, size - a.shape[axis])
    return np.pad(a, widths)


class Graph:
    def __init__(self, model):
        self.nodes = list(model.graph.node)
        self.weights = {t.name: numpy_helper.to_array(t) for t in model.graph.initializer}
        self.consumers = {}
        for n in self.nodes:
            for name in n.input:
                self.consumers.setdefault(name, []).append(n)
        self.producer = {o: n for n in self.nodes for o in n.output}

    def users(self, tensor, op=None):
        return [n for n in self.consumers.get(tensor, []) if op is None or n.op_type == op]

    def only_user(self, tensor, op):
        users = self.users(tensor, op)
        if len(users) != 1:
            raise SystemExit(f"expected one {op} after {tensor}, found {len(users)}")
        return users[0]


def attr(node, name, default=None):
    for a in node.attribute:
        if a.name == name:
            return onnx.helper.get_attribute_value(a)
    return default


def conv_weights(g, node):
    w = g.weights[node.input[1]].astype(np.float32)
    b = g.weights[node.input[2]].astype(np.float32) if len(node.input) > 2 else np.zeros(w.shape[0], np.float32)
    return w, b


def is_depthwise(g, node):
    return node.op_type == "Conv" and attr(node, "group", 1) > 1


def residual_kind(g, add, pointwise_out):
    """'identity' when the other Add input is the block input, 'pool' when it is max-pooled (and
    maybe channel-padded) block input."""
    other = [i for i in add.input if i != pointwise_out][0]
    source = g.producer.get(other)
    if source is not None and source.op_type == "Concat":
        source = g.producer[source.input[0]]
    if source is not None and source.op_type == "MaxPool":
        return "pool", source.input[0]
    return "identity", other


def main():
    model_path, out_path = sys.argv[1], sys.argv[2]
    model = onnx.load(model_path)
    g = Graph(model)
    dims = [d.dim_value for d in model.graph.input[0].type.tensor_type.shape.dim]
    if len(dims) != 4 or dims[3] != 3 or dims[1] != dims[2]:
        raise SystemExit(f"expected a square NHWC RGB input, got {dims}")
    input_side = dims[1]

    transpose = g.only_user(g.nodes[0].input[0], "Transpose") if g.nodes[0].op_type == "Transpose" else None
    first = transpose.output[0] if transpose else g.nodes[0].input[0]
    stem = g.only_user(first, "Conv")
    stem_w, stem_b = conv_weights(g, stem)
    if stem_w.shape[2:] != (5, 5) or attr(stem, "strides") != [2, 2] or attr(stem, "pads") != [1, 1, 2, 2]:
        raise SystemExit("unexpected stem convolution")
    stem_relu = g.only_user(stem.output[0], "Relu")

    blocks, block_outputs = [], {}
    current = stem_relu.output[0]
    channels = stem_w.shape[0]
    while True:
        dws = [n for n in g.users(current, "Conv") if is_depthwise(g, n)]
        if not dws:
            break
        dw = dws[0]
        dw_w, _ = conv_weights(g, dw)
        stride = attr(dw, "strides")[0]
        if dw_w.shape[2:] != (3, 3) or attr(dw, "pads") != ([1, 1, 1, 1] if stride == 1 else [0, 0, 1, 1]):
            raise SystemExit("unexpected depthwise convolution")
        pw = g.only_user(dw.output[0], "Conv")
        pw_w, pw_b = conv_weights(g, pw)
        adds = g.users(pw.output[0], "Add")
        residual = bool(adds)
        after = adds[0].output[0] if adds else pw.output[0]
        if adds:
            kind, source = residual_kind(g, adds[0], pw.output[0])
            if source != current or (kind == "pool") != (stride == 2):
                raise SystemExit("unexpected residual connection")
        relu = g.only_user(after, "Relu")
        blocks.append(dict(cin=channels, cout=pw_w.shape[0], stride=stride, residual=residual, dw=dw_w, pw=pw_w, b=pw_b))
        block_outputs[relu.output[0]] = len(blocks) - 1
        channels = pw_w.shape[0]
        current = relu.output[0]

    heads = {}
    for tensor, index in block_outputs.items():
        for conv in g.users(tensor, "Conv"):
            if is_depthwise(g, conv):
                continue
            w, b = conv_weights(g, conv)
            reshape = g.only_user(g.only_user(conv.output[0], "Transpose").output[0], "Reshape")
            per_anchor = int(g.weights[reshape.input[1]][-1])
            heads.setdefault(index, {})["scores" if per_anchor == 1 else "boxes"] = (w, b, per_anchor)

    with open(out_path, "wb") as f:
        f.write(b"ZOLBLZ1\0")
        f.write(struct.pack("<2i", input_side, padded(stem_w.shape[0])))
        f.write(struct.pack("<i", len(blocks)))
        for blk in blocks:
            f.write(struct.pack("<4i", padded(blk["cin"]), padded(blk["cout"]), blk["stride"], int(blk["residual"])))
        head_list = sorted(heads.items())
        f.write(struct.pack("<i", len(head_list)))
        packed_heads = []
        for index, parts in head_list:
            sw, sb, _ = parts["scores"]
            bw, bb, per_anchor = parts["boxes"]
            anchors = sw.shape[0]
            if bw.shape[0] != anchors * per_anchor:
                raise SystemExit("score and box heads disagree")
            w = np.concatenate([sw, bw])[:, :, 0, 0]  # [out][in]
            b = np.concatenate([sb, bb])
            cout = padded(w.shape[0])
            cin = padded(blocks[index]["cout"])
            w = pad_axis(pad_axis(w.T, 0, cin), 1, cout)
            packed_heads.append((w, pad_axis(b, 0, cout)))
            f.write(struct.pack("<3i", index, anchors, cout))

        cout = padded(stem_w.shape[0])
        f.write(pad_axis(stem_w.transpose(2, 3, 1, 0), 3, cout).astype("<f4").tobytes())  # [ky][kx][ci][co]
        f.write(pad_axis(stem_b, 0, cout).astype("<f4").tobytes())
        for blk in blocks:
            cin, cout = padded(blk["cin"]), padded(blk["cout"])
            dw = pad_axis(blk["dw"][:, 0].transpose(1, 2, 0), 2, cin)  # [ky][kx][c]
            pw = pad_axis(pad_axis(blk["pw"][:, :, 0, 0].T, 0, cin), 1, cout)  # [in][out]
            f.write(dw.astype("<f4").tobytes())
            f.write(pw.astype("<f4").tobytes())
            f.write(pad_axis(blk["b"], 0, cout).astype("<f4").tobytes())
        for w, b in packed_heads:
            f.write(w.astype("<f4").tobytes())
            f.write(b.astype("<f4").tobytes())


if __name__ == "__main__":
    main()
