#pragma once
// The road of one course: its centre line sampled every 0.1 m from the course's control
// points, a fixed symmetric cross-section, the part kind of every sample (bus bays), the
// positions of crosswalks, intersections and railroad crossings, per-lane surface sections,
// and the surface meshes drawn in blocks of 100 m. Road coordinates: y along the centre line
// from 0, x the signed distance from it, positive on the right of the up direction.
#include "DX8/Vertex.h"
#include "Engine/Road/Lane.h"
#include "GameData/CourseLine.h"
#include "Platform/D3D8/D3D8Types.h"
#include "Platform/D3DX/D3DXMath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace DX8 {
class CDirect3DDevice;
class CIndexedVertexBuffer;
class CTexture;
} // namespace DX8

namespace GameData {
class CCourseData;
class CScenarioData;
} // namespace GameData

namespace Engine {

class CRoad {
public:
    enum EPartKind { Plain = 0, BayTaperIn, Bay, BayTaperOut };

    struct SCrossSection {
        double medianWidth = static_cast<double>(0.8f);
        int lanesPerSide = 3;
        double laneWidth = static_cast<double>(3.2f);
        double shoulderWidth = static_cast<double>(0.3f);
        double sidewalkWidth = 10.0;
        double groundWidth = 100.0;
    };

    struct SSurfaceSection {
        int start = 0;
        int end = 0;
        double value = 0.0;
        double secondValue = 0.0;
        int flag = 0;
        float texture[4] = {};
    };

    CRoad();
    ~CRoad();
    CRoad(const CRoad&) = delete;
    CRoad& operator=(const CRoad&) = delete;

    // Cross-section.
    int GetLaneCount() const { return section_.lanesPerSide; }
    double GetLaneWidth() const { return section_.laneWidth; }
    double GetSidewalkWidth() const { return section_.sidewalkWidth; }
    double GetHalfWidth() const;
    double GetInnerEdge(bool left) const;
    double GetLanesEdge(bool left) const;
    double GetEdge(bool left) const;
    // Signed lane index under x, from 1 at the shoulder to L at the median; 0 off the lanes.
    // Asked by the lane searches of every decision pass.
    int GetLaneIndex(double x) const;
    double GetLaneCenter(int index) const;

    // Course line.
    void Build(const GameData::CCourseData& course, const GameData::CScenarioData& scenario);
    void AddSurfaceSections(const GameData::CCourseData& course);
    double GetLength() const { return length_; }
    const std::string& GetTextureName() const { return textureName_; }
    int GetSampleCount() const { return static_cast<int>(samples_.size()); }
    D3DXVECTOR3 GetWorldPosition(double x, double y, bool raised) const;
    D3DXVECTOR3 GetWorldPoint(const D3DXVECTOR3& local, bool raised) const;
    D3DXVECTOR3 GetDirection(double y) const;
    D3DXMATRIX GetOrientation(double y, const D3DXVECTOR3& pivot, bool flat) const;
    double GetSlope(double y) const;
    int GetPartKind(double y) const;
    bool IsOnRoad(double y) const;
    // The slope always; the surface values only where a section or a railroad crossing lies.
    void GetSurface(double x, double y, double& slope, double& value, double& secondValue) const;
    const SSurfaceSection* FindSurface(int lane, double y) const;

    // Positions that roadside objects register.
    void AddCrosswalk(double y) { crosswalks_.push_back(y); }
    void AddCrossing(double y) { crossings_.push_back(y); }
    void AddRailroadCrossing(double y) { railroadCrossings_.push_back(y); }
    std::vector<double> CrosswalksBetween(double from, double to) const;
    bool IsAtCrosswalk(double y) const;
    bool IsAtCrossing(double y) const;
    bool IsAtRailroadCrossing(double y) const;
    int GetBlockIndex(double y) const;

    CSharedPtr<CSidewalk> CreateSidewalk(bool right) const;

    // Meshes.
    void CreateMeshes(DX8::CDirect3DDevice* device, const D3DMATERIAL8& material);
    // One 10 m cross-section of a block's mesh, as triangles of three vertices each.
    void AddSection(double s, int sectionInBlock, std::vector<DX8::D3DVERTEX>& triangles) const;
    int GetBlockCount() const { return static_cast<int>(blocks_.size()); }
    const DX8::CIndexedVertexBuffer* GetBlock(int index) const { return blocks_[index].get(); }
    void Draw(double from, double to);
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();

private:
    int SampleIndex(double y) const;
    // Extra width of a bay at y, by the part kind there.
    double BayWidening(double y) const;
    void AddQuad(std::vector<DX8::D3DVERTEX>& triangles, const D3DXVECTOR3 (&corners)[4], const float (&uv)[4]) const;

    SCrossSection section_;
    double length_ = 0.0;
    std::string textureName_;
    std::vector<double> crosswalks_;
    std::vector<double> crossings_;
    std::vector<double> railroadCrossings_;
    // Indexed by lane + lanes per side.
    std::vector<std::vector<SSurfaceSection>> surfaces_;
    DX8::CDirect3DDevice* device_ = nullptr;
    D3DMATERIAL8 material_{};
    DX8::CTexture* texture_ = nullptr;
    double sampleStep_ = GameData::CCourseLine::SampleStep;
    std::vector<D3DXVECTOR3> samples_;
    std::vector<int> partKinds_;
    int blockSize_ = GameData::CCourseLine::BlockSize;
    std::vector<std::unique_ptr<DX8::CIndexedVertexBuffer>> blocks_;
};

inline int CRoad::GetLaneIndex(double x) const
{
    const int lanes = section_.lanesPerSide;
    const double c = std::fabs(x) - section_.medianWidth * 0.5;
    if (c < 0.0 || c > lanes * section_.laneWidth) {
        return 0;
    }
    const int d = std::min(lanes, lanes - static_cast<int>(c / section_.laneWidth));
    return x > 0.0 ? d : (x < 0.0 ? -d : 0);
}

} // namespace Engine
