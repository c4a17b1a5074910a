// CTypedUpCalc: the part of a block's calculator that the reverb, chorus and
// variation blocks build the same way from their own tables. A type word
// (MSB/LSB) names an algorithm through ToAlgorithm; the algorithm's parameter
// store Prm gives the defaults, ranges and control parameter; a new type or
// sample rate loads the block's fixed register set, recalculates every
// parameter with transfers held back and then sends the block's register set.
// The block gives LoadFixedSet, SendAll and its per-parameter calculation.
// Render-thread safe: the stores are built on the stack from constant tables.
#pragma once

#include "sources_softsynth/effects/UpCalc.h"

#include <cstdint>

namespace keff::vx30 {

template <class Prm, uint16_t (*ToAlgorithm)(uint8_t, uint8_t)>
class CTypedUpCalc : public CUpCalc {
protected:
    void LoadTypeDefaults(uint8_t msb, uint8_t lsb, int16_t* params) override {
        Prm(ToAlgorithm(msb, lsb)).CopyDefaults(params);
    }
    int IsControlParameter(uint8_t msb, uint8_t lsb, unsigned index) override {
        uint8_t control = 255;
        return Prm(ToAlgorithm(msb, lsb)).GetControlParameter(&control) && control == index ? 1 : 0;
    }
    int ClampParameter(uint8_t msb, uint8_t lsb, unsigned index, int16_t* value, int16_t modulation) override {
        return Prm(ToAlgorithm(msb, lsb)).Clamp(index, value, modulation);
    }
    uint16_t TypeToAlgorithm(uint8_t msb, uint8_t lsb) override { return ToAlgorithm(msb, lsb); }
    void ApplyType(uint16_t algorithm, uint8_t mode) override {
        algorithm_ = algorithm;
        PrepareType(algorithm, mode);
        Prm(algorithm).CopyDefaults(reinterpret_cast<int16_t*>(effective_));
        Reload();
    }
    void RecalculateForRate() override { Reload(); }

    // Block state that follows the type (output scale, mode, coefficient
    // format), set before the type's defaults load.
    virtual void PrepareType(uint16_t, uint8_t) {}
    virtual void LoadFixedSet() = 0;
    virtual void SendAll() = 0;

private:
    void Reload() {
        LoadFixedSet();
        RecalculateAll();
        SendAll();
    }
};

}  // namespace keff::vx30
