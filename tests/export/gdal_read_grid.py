#!/usr/bin/env python3
# Prints a grid as GDAL reads it, for the export tests: its size, its
# georeference, its NODATA value, then every cell row by row, each as the
# shortest text of the double GDAL holds.
import sys

from osgeo import gdal

gdal.UseExceptions()
dataset = gdal.Open(sys.argv[1])
band = dataset.GetRasterBand(1)
x0, dx, _, y0, _, _ = dataset.GetGeoTransform()
print(dataset.RasterXSize, dataset.RasterYSize)
print(repr(x0), repr(y0), repr(dx))
print(repr(band.GetNoDataValue()))
for row in band.ReadAsArray().tolist():
    print(" ".join(repr(float(v)) for v in row))
