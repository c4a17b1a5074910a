// One style image paired with the map text it is to be rendered against.
#pragma once

#include <string>

#include "Arrangio/Export.h"
#include "Arrangio/Types.h"

namespace Arrangio {

class ARRANGIO_EXPORT StyleAndMap {
public:
    StyleAndMap() = default;
    StyleAndMap(Data style, std::string map);  // initWithStyle:map:
    ~StyleAndMap();

    const Data& style() const { return style_; }
    void setStyle(Data style) { style_ = std::move(style); }
    const std::string& map() const { return map_; }
    void setMap(std::string map) { map_ = std::move(map); }

private:
    Data style_;
    std::string map_;
};

}  // namespace Arrangio
