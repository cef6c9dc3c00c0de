#pragma once
// The debris materials: one row of constants per material, sent as uniforms to the update and
// draw programs under the same names.

namespace fx {

struct DebrisMaterial {
  float mG;                  // gravity; 0 <= mG < 0.5 means a small random pull
  float mTau;                // drag time constant, seconds
  float mInherit;            // share of the body's velocity a piece takes along
  float mPop;                // push out of the outline
  float mSpin;               // spin and tumble
  float mFlutA;              // flutter amplitude (leaves)
  float mFlutW;              // flutter frequency
  float mStretch;            // stretch along the motion
  float mExpand;             // growth over life (gas)
  float mTwinkle;            // brightness flicker
  float mAdditive;           // share drawn as glow
  float mLife;               // lifespan, seconds
  float mSizeMin, mSizeMax;  // piece size in picture heights
  float mSpawn;              // spawn rate factor
  float mDrip;               // drips from edges facing down
  float mQuant;              // pixel snap (digital)
  float mTurb;               // turbulence
  int mShape;                // how the draw pass shapes and lights a piece
  float mSizeBy;             // how a violent move changes the size: toward mSizeMax (> 0) or mSizeMin (< 0)
  float mRest;               // restitution
  float mFric;               // friction
  float mCollide;            // collision strength
};

inline constexpr int kDebrisMaterials = 10;

// Rows in the order of the `Material` labels from "Fragment" on.
const DebrisMaterial& DebrisMaterialRow(int row);

// The row for a `Material` option: "None" (0) has none (-1), "Auto" (1) is the effect's own
// material, the rest follow in order; anything out of range is clamped to the table.
int DebrisMaterialFor(int option, int autoMaterial);

}  // namespace fx
